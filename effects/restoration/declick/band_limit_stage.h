#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"

namespace sonavex::declick {

/// Low-passes one channel with a filter that may change from call to call. It holds the last 64
/// samples back, to cross-fade over them from one call's filter to the next one's. The filter's own
/// delay is not made up for. Each result is valid until the next call.
class CBandLimitStage {
public:
    static constexpr std::size_t kMaxTaps = 32;
    static constexpr std::size_t kHeldSamples = 64;
    static constexpr std::size_t kShortestFirstRender = kMaxTaps + kHeldSamples;

    CBandLimitStage() { Clear(); }

    /// The taps are symmetric, and must outlive their use.
    void SetFilter(std::span<const float> taps) { m_taps = taps; }
    /// Whether samples are held, so that Render gives as many as it takes.
    bool IsRunning() const { return m_line.Size() > kMaxTaps; }

    std::span<const float> Render(std::span<const float> in);
    /// Gives the held samples and then `in`, without holding or fading any.
    std::span<const float> RenderPlain(std::span<const float> in);
    /// Starts a new stream.
    void Clear();

private:
    std::span<float> Filter(std::span<const float> in);

    std::span<const float> m_taps;
    SampleQueue m_line;  // the filter's history, then the held samples
    std::vector<float> m_filtered;
    std::array<float, kHeldSamples> m_overhang{};  // the held samples through the previous filter
};

}  // namespace sonavex::declick
