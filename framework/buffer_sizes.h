#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "dsp/format_check.h"
#include "sonavex/effect.h"

namespace sonavex {

inline constexpr uint8_t kDefaultBufferFlags = 0x1F;
inline constexpr uint8_t kStereoBufferFlags = 2;  ///< Of effects that are meant for stereo only.
inline constexpr uint8_t kDefaultBufferFlags2 = 1;

/// The bytes of `frames` frames, limited to the whole frames that a byte count can express.
constexpr uint32_t BlockBytes(const AudioFormat& format, std::size_t frames) {
    const std::size_t most = INT32_MAX / std::max<std::size_t>(format.nBlockAlign, 1);
    return static_cast<uint32_t>(std::min(frames, most) * format.nBlockAlign);
}

/// Fills the sizes and alignments for an effect whose output has its input's format.
constexpr void SetBufferFrames(BufferInfo& info, const AudioFormat& format, std::size_t inFrames,
                               std::size_t outFrames) {
    info.inBytes = BlockBytes(format, inFrames);
    info.outBytes = BlockBytes(format, outFrames);
    info.inAlign = info.outAlign = format.nBlockAlign;
}

/// Fills the sizes for an analysis that gives no audio: about half a second of input a block, in
/// whole frames and at least one, and no output.
constexpr void SetAnalysisBufferInfo(BufferInfo& info, const AudioFormat& format) {
    const uint32_t align = std::max<uint32_t>(format.nBlockAlign, 1);
    const uint64_t half = std::min<uint64_t>(BytesPerSecond(format) / 2, INT32_MAX);
    info.flags = kDefaultBufferFlags;
    info.flags2 = kDefaultBufferFlags2;
    info.inBytes = std::max(static_cast<uint32_t>(half - half % align), align);
    info.inAlign = format.nBlockAlign;
    info.outBytes = 0;
    info.outAlign = 0;
}

}  // namespace sonavex
