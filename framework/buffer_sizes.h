#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

}  // namespace sonavex
