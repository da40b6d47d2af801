#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/pcm.h"

namespace sonavex {

/// Joins two pieces of interleaved audio: finds where the second resembles the tail of the first,
/// and fades from one to the other there.
class SegmentSplicer {
public:
    void Init(const AudioFormat& format, std::size_t overlapFrames, std::size_t searchFrames);

    /// The byte offset in `window` with the highest normalised correlation to `tail`, judged by the
    /// first channel at about 8 kHz. 0 when none is positive.
    std::size_t FindBestOffset(ByteSpan tail, ByteSpan window);
    /// Mixes `tail` into the start of `segment`.
    void CrossFade(ByteSpan tail, WritableByteSpan segment) const;

private:
    void PickSamples(ByteSpan audio, std::span<float> picked) const;

    SampleType m_type = SampleType::kFloat;
    std::size_t m_channels = 0;
    std::size_t m_searchFrames = 0;
    std::size_t m_lagStep = 1;
    std::size_t m_pickStep = 1;
    std::vector<float> m_fadeIn;  // backwards, the fade-out
    std::vector<float> m_pickedTail;
    std::vector<float> m_pickedWindow;
};

}  // namespace sonavex
