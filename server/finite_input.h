#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sonavex/audio_format.h"
#include "sonavex/result.h"

namespace sonavex {

/// Keeps NaN and infinity out of an effect's float input, so that no recursion, delay line,
/// follower or spectral history of the effect can hold one: a block that has such a sample reaches
/// the effect as a copy in which it is 0. The host's buffers are only read, also when the input is
/// the output too. Blocks of any other format, and blocks that the effect will refuse, pass as
/// they are.
class FiniteInput {
public:
    /// Follows the format that the effect was offered, once it has answered.
    void Follow(const AudioFormat& format, HRESULT answer);

    /// Calls `process` with the interleaved block that the effect is to see.
    template <typename Process>
    HRESULT Interleaved(const uint8_t* in, int32_t inBytes, Process process) {
        if (m_floatChannels == 0 || IsClean(in, inBytes)) return process(in);
        const std::scoped_lock lock(m_copyLock);
        return process(CleanCopy(in, static_cast<std::size_t>(inBytes)));
    }

    /// The same for one plane per channel; `inBytes` covers them all.
    template <typename Process>
    HRESULT Planar(uint8_t* const* planes, uint32_t inBytes, Process process) {
        const std::size_t channels = m_floatChannels;
        const std::size_t frameBytes = std::max<std::size_t>(channels, 1) * sizeof(float);
        const std::size_t planeBytes = inBytes / frameBytes * sizeof(float);
        if (channels == 0 || IsClean(planes, channels, inBytes, planeBytes)) return process(planes);
        const std::scoped_lock lock(m_copyLock);
        return process(CleanCopy(planes, channels, planeBytes));
    }

private:
    static bool IsClean(const uint8_t* in, int32_t inBytes);
    static bool IsClean(uint8_t* const* planes, std::size_t channels, uint32_t inBytes,
                        std::size_t planeBytes);
    const uint8_t* CleanCopy(const uint8_t* in, std::size_t inBytes);
    uint8_t* const* CleanCopy(uint8_t* const* planes, std::size_t channels, std::size_t planeBytes);

    /// Of the float format last taken; 0 for any other.
    std::atomic<uint16_t> m_floatChannels = 0;
    /// A host may call one instance from several threads; the copy is used by one at a time.
    std::mutex m_copyLock;
    std::vector<uint8_t> m_copy;
    std::vector<uint8_t*> m_copyPlanes;
};

}  // namespace sonavex
