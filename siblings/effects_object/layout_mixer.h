#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/block_delay.h"
#include "siblings/effects_object/bass_filter.h"
#include "siblings/effects_object/chunk.h"

namespace sonavex::companion {

struct LayoutMix {
    std::size_t channels;  ///< 2, 6 or 8, or the input's own count.
    float stereoWidth = 1.0f;
    float centreGain = 0.0f;
    float surroundGain = 0.0f;
};

/// Brings the input to another speaker layout, in the order FL FR C LFE BL BR SL SR.
class LayoutMixer {
public:
    LayoutMixer(uint32_t rate, std::size_t inputChannels);

    void SetMix(const LayoutMix& mix);
    bool IsActive() const;
    void Process(Chunk& chunk);
    void Reset();

private:
    void FoldToStereo(Chunk& chunk) const;
    void SpreadStereo(Chunk& chunk);
    void WriteSurroundPair(Chunk& chunk, std::size_t left, std::size_t delayFrames,
                           float gain) const;
    void Rearrange(Chunk& chunk) const;

    std::size_t m_inputChannels;
    LayoutMix m_mix;
    std::size_t m_backDelayFrames;
    std::size_t m_sideDelayFrames;
    BassFilter m_bass;
    BlockDelay m_difference;
};

}  // namespace sonavex::companion
