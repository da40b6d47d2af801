/*
 * Keeps two queues in step, one for the windowed sum and one for the summed weights. Add extends
 * both by a hop, lays the frame over their ends, and divides out the hop at the front, which no
 * later frame can reach.
 */
#include "effects/timepitch/pitch_shift_v2/overlap_adder.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex {
namespace {

constexpr float kNegligibleWeight = 0.001f;

}  // namespace

COverlapAdder::COverlapAdder(std::size_t length, int windowPower, std::size_t skippedSamples)
    : m_window(numeric::HannWindow(length, numeric::WindowForm::kPeriodic)),
      m_weights(length, 1.0f),
      m_skippedSamples(skippedSamples) {
    for (int i = 0; i < windowPower; ++i) numeric::Multiply(m_weights, m_window, m_weights);
    Clear();
}

void COverlapAdder::Add(std::span<const float> frame, std::size_t hop, SampleQueue& out) {
    m_sum.PushZeros(hop);
    m_weightSum.PushZeros(hop);
    const std::span<float> sum = m_sum.View();
    const std::span<float> weightSum = m_weightSum.View();
    numeric::AddProduct(frame, m_window, sum.subspan(hop));
    numeric::Add(weightSum.subspan(hop), m_weights, weightSum.subspan(hop));

    // The window starts at 0, so the first samples of a stream carry almost no weight; dividing by
    // 1 keeps them from blowing up.
    for (float& weight : weightSum.first(hop)) weight = weight <= kNegligibleWeight ? 1.0f : weight;
    const std::size_t skipped = std::min(hop, m_samplesToSkip);
    m_samplesToSkip -= skipped;
    numeric::Divide(sum.subspan(skipped), weightSum.subspan(skipped), out.Extend(hop - skipped));
    m_sum.Drop(hop);
    m_weightSum.Drop(hop);
}

void COverlapAdder::Clear() {
    for (SampleQueue* queue : {&m_sum, &m_weightSum}) {
        queue->Clear();
        // Between calls both queues hold exactly one window, the part that later frames may still
        // overlap.
        queue->PushZeros(m_window.size());
    }
    m_samplesToSkip = m_skippedSamples;
}

}  // namespace sonavex
