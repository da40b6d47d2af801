#include "siblings/inference/noise_models.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/spectral_floors.h"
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
      m_liveFrames(kRows * kBins),
      m_liveSteadiness(kRows * kBins),
      m_quantiles(kBins),
      m_quietNoise(kBins),
      m_quiet(kBins),
      m_steadiness(kBins),
      m_steadinessSum(kBins),
      m_quietCount(kBins),
      m_music(kBins),
      m_floor(kBins),
      m_cap(kBins),
      m_noise(kBins) {
    static_assert(kRows <= kMaxQuantileRows);
}

void SteadyNoiseModel::ResetState() {
    WienerModel::ResetState();
    m_earlierFrames = 0;
    m_rowsBeforeAdvance = 0;
}

void SteadyNoiseModel::Observe(std::span<const float> re, std::span<const float> im,
                               std::span<const float> powers) {
    m_phase.Update(re, im, powers);
    m_offset.Update(re, im, powers, kBins);
}

void SteadyNoiseModel::EstimateNoise(std::span<const float> powers) {
    const std::size_t rows = KeepLiveRows(powers);
    const std::span<const float> live = std::span(m_liveFrames).first(rows * kBins);
    // The quietest tenth of each bin gives the noise, and its quietest fifth the moments in which
    // noise and music differ.
    constexpr float kNoiseQuantile = 0.1f, kQuietShare = 0.2f;
    ColumnQuantiles(live, kNoiseQuantile, m_quantiles, kQuietShare, m_quiet);
    EstimateQuietNoise();
    FindMusic(live);
    LowerUnderMusic();
}

std::size_t SteadyNoiseModel::KeepLiveRows(std::span<const float> powers) {
    // Forget the rows that the block before last left, and keep this block's up to the advance.
    const std::size_t carried = m_earlierFrames * kBins;
    std::shift_left(m_liveFrames.begin(), m_liveFrames.end(), static_cast<std::ptrdiff_t>(carried));
    std::shift_left(m_liveSteadiness.begin(), m_liveSteadiness.end(),
                    static_cast<std::ptrdiff_t>(carried));
    std::size_t rows = m_rowsBeforeAdvance - m_earlierFrames;
    m_earlierFrames = rows;
    for (std::size_t f = 0; f < kFrames; ++f) {
        if (f == kAdvance) m_rowsBeforeAdvance = rows;
        const std::span<float> row = Row(m_liveFrames, rows, kBins);
        std::ranges::copy(Row(powers, f, kBins), row.begin());
        if (!KeepIfLive(row)) continue;
        m_offset.TakeOut(f, row);
        std::ranges::copy(m_phase.Steadiness(f), Row(m_liveSteadiness, rows, kBins).begin());
        ++rows;
    }
    return rows;
}

void SteadyNoiseModel::EstimateQuietNoise() {
    // The quantile's share of the mean: powers of complex bins are exponentially distributed,
    // those of the real bins at 0 and half the rate chi-squared with one degree of freedom.
    constexpr float kComplexQuantileOverMean = 0.105f;
    constexpr float kRealQuantileOverMean = 0.0158f;

    m_quantiles.front() /= kRealQuantileOverMean;
    m_quantiles.back() /= kRealQuantileOverMean;
    for (std::size_t k = 1; k + 1 < kBins; ++k) m_quantiles[k] /= kComplexQuantileOverMean;
    // Below the lowest notes the spectrum of noise falls steeply, and 0 Hz is kept apart.
    MovingMean(std::span(m_quantiles).subspan(1), 2, std::span(m_quietNoise).subspan(1));
    m_quietNoise.front() = m_quantiles.front();
}

void SteadyNoiseModel::FindMusic(std::span<const float> live) {
    EstimateSteadiness(live);
    m_coModulation.Update(live, m_quiet);

    // Noise reads about 0.25 and no correlation; music clearly more of either.
    constexpr float kNoiseSteadiness = 0.27f, kSteadinessSpan = 0.06f;
    constexpr float kNoiseCorrelation = 0.03f, kCorrelationSpan = 0.09f;
    const std::span<const float> correlation = m_coModulation.Correlation();
    for (std::size_t k = 0; k < kBins; ++k) {
        const float tonal = (m_steadiness[k] - kNoiseSteadiness) / kSteadinessSpan;
        const float together = (correlation[k] - kNoiseCorrelation) / kCorrelationSpan;
        m_music[k] = std::clamp(std::max(tonal, together), 0.0f, 1.0f);
    }
}

void SteadyNoiseModel::EstimateSteadiness(std::span<const float> live) {
    std::ranges::fill(m_steadinessSum, 0.0f);
    std::ranges::fill(m_quietCount, 0.0f);
    for (std::size_t r = 0; r < live.size() / kBins; ++r) {
        const std::span<const float> power = Row(live, r, kBins);
        const std::span<const float> steadiness = Row(m_liveSteadiness, r, kBins);
        for (std::size_t k = 0; k < kBins; ++k) {
            if (power[k] > m_quiet[k]) continue;
            m_steadinessSum[k] += steadiness[k];
            m_quietCount[k] += 1.0f;
        }
    }
    for (std::size_t k = 0; k < kBins; ++k)
        m_steadinessSum[k] = m_quietCount[k] > 0.0f ? m_steadinessSum[k] / m_quietCount[k] : 0.0f;
    // The lowest bins take in the leakage of 0 Hz, which turns steadily in coloured noise.
    m_steadinessSum[0] = m_steadinessSum[1] = m_steadinessSum[2];
    MovingMean(m_steadinessSum, 3, m_steadiness);
}

void SteadyNoiseModel::LowerUnderMusic() {
    FindFloor();
    CapRise();
    for (std::size_t k = 0; k < kBins; ++k) {
        const float quiet = m_quietNoise[k];
        const float lowest = std::min(quiet, m_floor[k]);
        const float lowered = quiet > 0.0f ? quiet * std::pow(lowest / quiet, m_music[k]) : 0.0f;
        m_noise[k] = std::min(m_cap[k], lowered);
    }
    LowerUnderBass();
}

void SteadyNoiseModel::FindFloor() {
    constexpr float kFloorOverQuiet = 0.105f / 0.0938f;  // a little room for the scatter
    FallingFloor(m_quietNoise, kMiddleBin, m_floor);
    // The upper half takes a floor of its own: many recordings stop short of its top, and the
    // empty band there says nothing of the noise below.
    const std::span<float> upper = std::span(m_floor).subspan(kMiddleBin + 1);
    FallingFloor(upper, upper.size() - 1, upper);
    numeric::Scale(m_floor, kFloorOverQuiet, m_floor);
}

void SteadyNoiseModel::CapRise() {
    // Noise rises toward the bass no faster than it falls from about 2 kHz up to the middle bin,
    // where music is thinner, and never faster than the steepest noise of a room.
    constexpr std::size_t kSlopeFrom = 64;
    constexpr float kLeastRiseDbPerOctave = 0.5f;
    // The estimate scatters by about a decibel from bin to bin, and the cap follows its dips.
    constexpr float kCapRoom = 1.26f;
    const float riseDb = std::clamp(-SlopeDbPerOctave(m_quietNoise, kSlopeFrom, kMiddleBin),
                                    kLeastRiseDbPerOctave, kSteepestNoiseDbPerOctave);
    LimitRise(m_quietNoise, kBassBins, kMiddleBin - 1, riseDb, m_cap);
    for (std::size_t k = kBassBins; k < kMiddleBin; ++k) m_cap[k] *= kCapRoom;
}

void SteadyNoiseModel::LowerUnderBass() {
    // The bins below the cap hold the deepest bass, and the steepest noise: how much music the
    // bins above them found tells the two apart.
    constexpr std::size_t kEvidenceBins = 32;  // up to about 1 kHz
    constexpr float kNoiseShare = 0.1f, kShareSpan = 0.3f;
    const std::span<const float> evidence =
        std::span(m_music).subspan(kBassBins, kEvidenceBins - kBassBins);
    const float share =
        static_cast<float>(numeric::Sum(evidence)) / static_cast<float>(evidence.size());
    const float weight = std::clamp((share - kNoiseShare) / kShareSpan, 0.0f, 1.0f);

    const float growth = std::pow(2.0f, kSteepestNoiseDbPerOctave / (10.0f * std::log10(2.0f)));
    float cap = m_noise[kBassBins];
    for (std::size_t k = kBassBins; k-- > 0;) {
        cap *= growth;
        const float noise = m_noise[k];
        if (noise > cap) m_noise[k] = noise * std::pow(cap / noise, weight);
    }
}

}  // namespace sonavex::models
