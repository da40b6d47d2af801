#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sonavex/audio_format.h"
#include "sonavex/effect.h"
#include "sonavex/result.h"

namespace sonavex {

/// Keeps NaN and infinity out of an effect's float input, so that no recursion, delay line,
/// follower or spectral history of the effect can hold one: a block that has such a sample reaches
/// the effect as a copy in which it is 0. The host's buffers are only read, also when the input is
/// the output too. Blocks of any other format, and blocks that the effect will refuse, pass as
/// they are.
///
/// The copy is made ready when the effect takes a format, for its preferred input block and for a
/// second of audio (up to kMostReadyBytes), so that a bad sample in such a block costs no
/// allocation and no lock. Only a longer block, or a second thread in the same instance at once,
/// takes memory then.
class FiniteInput {
public:
    /// Follows the effect's answer to a format: one that it took is scanned from now on; after a
    /// refusal, the effect still has its previous format exactly when `keepsFormat`.
    void Follow(const AudioFormat& format, HRESULT answer, bool keepsFormat);
    /// Makes the copy ready for the input block that the effect asks for (0 when it names none), as
    /// far as memory allows.
    void Prepare(std::size_t preferredInBytes);

    /// Calls `process` with the interleaved block that the effect is to see.
    template <typename Process>
    HRESULT Interleaved(const uint8_t* in, int32_t inBytes, Process process) {
        if (m_floatChannels == 0 || IsClean(in, inBytes)) return process(in);
        const Copy copy(*this);
        return process(copy.Clean(in, static_cast<std::size_t>(inBytes)));
    }

    /// The same for one plane per channel; `inBytes` covers them all.
    template <typename Process>
    HRESULT Planar(uint8_t* const* planes, uint32_t inBytes, Process process) {
        const std::size_t channels = m_floatChannels;
        if (channels == 0) return process(planes);
        const std::size_t planeBytes = inBytes / (channels * sizeof(float)) * sizeof(float);
        if (IsClean(planes, channels, inBytes, planeBytes)) return process(planes);
        const Copy copy(*this);
        return process(copy.Clean(planes, channels, planeBytes));
    }

    /// The most that is made ready beyond the effect's preferred block.
    static constexpr std::size_t kMostReadyBytes = std::size_t{4} << 20;

private:
    /// The storage of one cleaned block: the instance's own when no other thread is using it.
    struct Storage {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t*> planes;
    };

    /// Lends the instance's storage for one call, or storage of its own when it is taken.
    class Copy {
    public:
        explicit Copy(FiniteInput& input);
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;

        const uint8_t* Clean(const uint8_t* in, std::size_t inBytes) const;
        uint8_t* const* Clean(uint8_t* const* planes, std::size_t channels,
                              std::size_t planeBytes) const;

    private:
        FiniteInput& m_input;
        bool m_borrowed;
        mutable Storage m_own;
        Storage& m_storage;
    };

    static bool IsClean(const uint8_t* in, int32_t inBytes);
    static bool IsClean(uint8_t* const* planes, std::size_t channels, uint32_t inBytes,
                        std::size_t planeBytes);

    /// Of the float format last taken; 0 for any other.
    std::atomic<uint16_t> m_floatChannels = 0;
    /// A host may call one instance from several threads, though one at a time.
    std::atomic<bool> m_storageInUse = false;
    Storage m_storage;
    /// A second of the format's audio, up to kMostReadyBytes.
    std::size_t m_leastReadyBytes = 0;
};

}  // namespace sonavex
