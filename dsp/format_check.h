#pragma once

#include <cstddef>
#include <cstdint>

#include "sonavex/audio_format.h"

namespace sonavex {

inline constexpr std::size_t kMaxChannels = 8;

constexpr bool HasKnownTag(const AudioFormat& format) {
    return format.wFormatTag == kFormatTagPcm || format.wFormatTag == kFormatTagFloat ||
           format.wFormatTag == kFormatTagExtensible;
}

/// Whether samples can be read by this format at all: a rate, 1..maxChannels channels, a width of
/// 8, 16, 24 or 32 bits (32 for float) and a block align to match. The byte rate and the extension
/// are deliberately not examined, since hosts leave them stale.
constexpr bool IsWellFormed(const AudioFormat& format, std::size_t maxChannels = kMaxChannels) {
    const unsigned bits = format.wBitsPerSample;
    const bool knownWidth =
        bits == 32 || (!IsFloatFormat(format) && (bits == 8 || bits == 16 || bits == 24));
    return knownWidth && format.nSamplesPerSec > 0 && format.nChannels > 0 &&
           format.nChannels <= maxChannels && format.nBlockAlign == bits / 8 * format.nChannels;
}

/// The layout half of IsWellFormed, for effects whose engine answers a zero rate or channel count
/// and a width it cannot read itself: float is 32 bits wide, there are at most maxChannels
/// channels, and the block align fits the width.
constexpr bool HasConsistentLayout(const AudioFormat& format,
                                   std::size_t maxChannels = kMaxChannels) {
    if (IsFloatFormat(format) && format.wBitsPerSample != 32) return false;
    return format.nChannels <= maxChannels &&
           format.nBlockAlign == format.wBitsPerSample / 8 * format.nChannels;
}

/// The most memory that an effect takes for one format: in its own state, in one block's work, or
/// in either block that it asks the host for. A format at which it would take more is refused when
/// it is set.
inline constexpr uint64_t kMostBytesPerFormat = uint64_t{64} << 20;

/// Whether an effect that holds `seconds` of the stream at once, in the format's own samples, stays
/// within kMostBytesPerFormat. The seconds are the effect's own measure of all that it holds.
constexpr bool FitsInMemory(const AudioFormat& format, double seconds) {
    const double bytes = static_cast<double>(format.nSamplesPerSec) * format.nBlockAlign * seconds;
    return bytes <= static_cast<double>(kMostBytesPerFormat);
}

/// The stated byte rate, or the true one when the host left it 0.
constexpr uint64_t BytesPerSecond(const AudioFormat& format) {
    return format.nAvgBytesPerSec != 0 ? format.nAvgBytesPerSec
                                       : uint64_t{format.nSamplesPerSec} * format.nBlockAlign;
}

}  // namespace sonavex
