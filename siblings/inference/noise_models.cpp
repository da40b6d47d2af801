#include "siblings/inference/noise_models.h"

#include <algorithm>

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
    ReadSpectra(re, im);
    EstimateNoise(m_powers);

    m_cleanPower = m_cleanPowerAtAdvance;
    for (std::size_t f = 0; f < kFrames; ++f) {
        if (f == kAdvance) m_cleanPowerAtAdvance = m_cleanPower;
        WienerGains(Row(m_powers, f, m_bins), NoisePower(f), m_cleanPower, m_gains);
        numeric::Multiply(Row(re, f, m_bins), m_gains, {output + f * m_bins, m_bins});
        numeric::Multiply(Row(im, f, m_bins), m_gains, {output + plane + f * m_bins, m_bins});
    }
}

void WienerModel::ResetState() {
    std::ranges::fill(m_cleanPowerAtAdvance, 0.0f);
}

void WienerModel::GetShape(uint32_t* valuesPerFrame, uint32_t* frames) {
    *valuesPerFrame = static_cast<uint32_t>(2 * m_bins);
    *frames = kFrames;
}

SteadyNoiseModel::SteadyNoiseModel()
    : WienerModel(kBins),
      m_liveFrames((kAdvance + kFrames) * kBins),
      m_quantiles(kBins),
      m_noise(kBins) {
    static_assert(kAdvance + kFrames <= kMaxQuantileRows);
}

void SteadyNoiseModel::ResetState() {
    WienerModel::ResetState();
    m_earlierFrames = 0;
}

void SteadyNoiseModel::EstimateNoise(std::span<const float> powers) {
    constexpr float kQuantile = 0.1f;
    constexpr float kQuantileOverMean = 0.105f;  // of exponentially distributed powers

    std::size_t rows = m_earlierFrames;
    std::size_t rowsBeforeAdvance = rows;
    for (std::size_t f = 0; f < kFrames; ++f) {
        if (f == kAdvance) rowsBeforeAdvance = rows;
        const std::span<float> row = Row(m_liveFrames, rows, kBins);
        std::ranges::copy(Row(powers, f, kBins), row.begin());
        if (KeepIfLive(row)) ++rows;
    }
    const std::span<float> live = std::span(m_liveFrames).first(rows * kBins);
    ColumnQuantiles(live, kQuantile, m_quantiles);
    MovingMean(m_quantiles, 2, m_noise);
    numeric::Scale(m_noise, 1.0f / kQuantileOverMean, m_noise);

    std::shift_left(live.begin(), live.end(), static_cast<std::ptrdiff_t>(m_earlierFrames * kBins));
    m_earlierFrames = rowsBeforeAdvance - m_earlierFrames;
}

}  // namespace sonavex::models
