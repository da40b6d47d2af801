#pragma once

#include <cstddef>
#include <vector>

#include "dsp/pcm.h"
#include "dsp/sample_queue.h"

namespace sonavex {

/// Measures the mean magnitude of a stream, in dB, over windows that start one step apart. Each
/// sample is read once: a window is the sum of the whole steps in it and the head of one more.
class StepLevelMeter {
public:
    StepLevelMeter() = default;
    /// The step is no longer than the window, and at least one frame.
    StepLevelMeter(const AudioFormat& format, std::size_t hopFrames, std::size_t windowFrames);

    /// Appends a level for each window that `in` completes. Blocks may end within a frame.
    void Add(ByteSpan in, std::vector<float>& levels);
    void Reset();

private:
    double TakeSum(std::size_t bytes);
    float WindowLevel() const;

    SampleType m_type = SampleType::kInt16;
    std::size_t m_windowSamples = 0;
    std::size_t m_wholeSteps = 0;
    std::size_t m_headBytes = 0;
    std::size_t m_restBytes = 0;

    BasicSampleQueue<uint8_t> m_pending;
    /// Of the latest steps, oldest first. The last is only a head while m_inRest is set.
    BasicSampleQueue<double> m_stepSums;
    bool m_inRest = false;
};

}  // namespace sonavex
