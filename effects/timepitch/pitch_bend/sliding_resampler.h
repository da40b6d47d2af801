#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "dsp/sample_queue.h"
#include "effects/timepitch/curve/ratio_provider.h"
#include "effects/timepitch/pitch_bend/sinc_filter.h"

namespace sonavex {

/// Reads a stretch of one channel at a speed that follows a curve, like a tape. Its input is that
/// stretch with Margin() samples before and after; anything further is discarded. Block sizes do
/// not change the result.
class SlidingResampler {
public:
    /// Positions are counted in ticks, so that they add up without rounding.
    static constexpr uint64_t kTicksPerSample = 10000;
    static constexpr uint64_t kMaxLength = std::numeric_limits<int64_t>::max() / kTicksPerSample;

    /// The filter and the curve must outlive it. `length` is 1..kMaxLength samples.
    SlidingResampler(const IInterpolationFilter& filter, const IRatioProvider& ratios,
                     uint64_t length);

    std::size_t Margin() const { return m_margin; }
    /// The samples that the whole stretch gives, or the largest int32_t.
    int32_t OutputLength() const;

    void Process(std::span<const float> in, SampleQueue& out);
    void ProcessSilence(std::size_t samples, SampleQueue& out);
    void Reset();

private:
    double ShareOfLength(uint64_t ticks) const;
    double RatioAt(uint64_t ticks) const;
    uint64_t CountEqualSteps(uint64_t from, uint64_t step) const;
    void ReadWhatIsReady(SampleQueue& out);
    /// Returns the samples written, which the input or the length may limit.
    std::size_t ReadRun(std::span<float> out);

    const IInterpolationFilter* m_filter;
    const IRatioProvider* m_ratios;
    std::size_t m_margin;
    SampleQueue m_history;
    uint64_t m_readPosition = 0;  // in ticks, as are the next two, from the start of the history
    uint64_t m_total_size_to_process;
    uint64_t m_processed_sample_count = 0;
};

}  // namespace sonavex
