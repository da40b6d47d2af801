/*
 * Filters a channel over a line of 32 history samples followed by the held ones, and filters the
 * held ones twice, so that the old and the new filter's versions can be blended.
 */
#include "effects/restoration/declick/band_limit_stage.h"

#include <algorithm>

#include "dsp/scratch.h"
#include "platform/numeric/correlation.h"

namespace sonavex::declick {

std::span<const float> CBandLimitStage::Render(std::span<const float> in) {
    const std::size_t faded = IsRunning() ? std::min(in.size(), kHeldSamples) : 0;
    const std::span<float> filtered = Filter(in);
    // Only samples that leave now are faded; the 64 saved below must be purely this filter's
    // output.
    for (std::size_t i = 0; i < faded; ++i) {
        const float ramp = static_cast<float>(i) / kHeldSamples;
        filtered[i] = (1.0f - ramp) * m_overhang[i] + ramp * filtered[i];
    }
    std::ranges::copy(filtered.last(kHeldSamples), m_overhang.begin());
    m_line.Drop(filtered.size() - kHeldSamples);
    return filtered.first(filtered.size() - kHeldSamples);
}

std::span<const float> CBandLimitStage::RenderPlain(std::span<const float> in) {
    const std::span<const float> filtered = Filter(in);
    m_line.Drop(filtered.size());
    return filtered;
}

void CBandLimitStage::Clear() {
    m_line.Clear();
    m_line.PushZeros(kMaxTaps);
}

std::span<float> CBandLimitStage::Filter(std::span<const float> in) {
    m_line.Push(in);
    const std::span<float> filtered = Scratch(m_filtered, m_line.Size() - kMaxTaps);
    // Every filter length ends on the same newest sample: 15 taps start at 18 and end at 32, the
    // first sample after the history.
    numeric::Correlate(m_taps, m_line.View().subspan(kMaxTaps + 1 - m_taps.size()), filtered);
    return filtered;
}

}  // namespace sonavex::declick
