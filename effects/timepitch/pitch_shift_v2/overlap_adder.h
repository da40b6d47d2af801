#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"

namespace sonavex {

/// Overlap-adds frames under a sine-squared window, and divides by the sum of the weights.
class COverlapAdder {
public:
    /// `windowPower` is 2 for frames that already carry the same window, else 1. The first
    /// `skippedSamples` of every stream are dropped.
    COverlapAdder(std::size_t length, int windowPower, std::size_t skippedSamples);

    std::span<const float> Window() const { return m_window; }

    /// Places a frame `hop` samples after the previous one, and appends the `hop` samples that are
    /// now complete.
    void Add(std::span<const float> frame, std::size_t hop, SampleQueue& out);
    void Clear();

private:
    std::vector<float> m_window;
    std::vector<float> m_weights;
    std::size_t m_skippedSamples;
    std::size_t m_samplesToSkip = 0;
    SampleQueue m_sum;
    SampleQueue m_weightSum;
};

}  // namespace sonavex
