/*
 * Turns a block of spectra into powers, lets the derived class estimate the noise from them, then
 * scales each frame by its gains. Blocks overlap, so the smoothing state is carried from the frame
 * where the next block begins, not from the end of this one.
 */
#include "siblings/inference/wiener_model.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/statistics.h"
#include "siblings/inference/wiener_gain.h"

namespace sonavex::models {

WienerModel::WienerModel(std::size_t bins)
    : m_bins(bins),
      m_powers(kFrames * bins),
      m_gains(bins),
      m_cleanPower(bins),
      m_cleanPowerAtAdvance(bins) {}

void WienerModel::Run(float* input, float* output) {
    const std::size_t plane = m_powers.size();
    const std::span<const float> re(input, plane);
    const std::span<const float> im(input + plane, plane);
    numeric::Multiply(re, re, m_powers);
    numeric::AddProduct(im, im, m_powers);
    for (std::size_t f = 0; f < kFrames; ++f) KeepIfLive(Row(m_powers, f, m_bins));
    Observe(re, im, m_powers);
    EstimateNoise(m_powers);

    m_cleanPower = m_cleanPowerAtAdvance;
    for (std::size_t f = 0; f < kFrames; ++f) {
        // Taken before this frame's gains, this is the state the next block's frame 0 needs; saved
        // later, it would count the overlap twice.
        if (f == kAdvance) m_cleanPowerAtAdvance = m_cleanPower;
        WienerGains(Row(m_powers, f, m_bins), NoisePower(f), m_cleanPower, m_gains);
        numeric::Multiply(Row(re, f, m_bins), m_gains, {output + f * m_bins, m_bins});
        numeric::Multiply(Row(im, f, m_bins), m_gains, {output + plane + f * m_bins, m_bins});
    }
}

// Run starts by copying this state over m_cleanPower, so clearing this one is enough.
void WienerModel::ResetState() {
    std::ranges::fill(m_cleanPowerAtAdvance, 0.0f);
}

void WienerModel::GetShape(uint32_t* valuesPerFrame, uint32_t* frames) {
    *valuesPerFrame = static_cast<uint32_t>(2 * m_bins);
    *frames = kFrames;
}

}  // namespace sonavex::models
