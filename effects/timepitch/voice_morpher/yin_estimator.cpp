/*
 * Ranks the likely pitches of one frame by how nearly the signal repeats at each period. Estimate
 * runs the steps over shared members: MeasureDifference fills m_difference with one score per lag,
 * FindDips collects the local minima of that table in m_dips, and the best of those become
 * frequencies in m_candidates. The steps only work in that order, since each one reads what the
 * one before it left.
 */
#include "effects/timepitch/voice_morpher/yin_estimator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonavex::voice {
namespace {

constexpr double kWindowSeconds = 0.0167;
constexpr float kLowestPitchHz = 50.0f;
constexpr float kHighestPitchHz = 800.0f;

constexpr std::size_t kMaxCandidates = 5;
constexpr float kCertainScore = 0.1f;
constexpr float kWorstScore = 0.8f;
constexpr float kScoreMargin = 0.1f;  // how far behind the best a candidate may be

// Rounds an odd length up: 16000 Hz gives 267.2, so 267 and then 268.
std::size_t EvenWindowLength(uint32_t sampleRate) {
    const auto length = static_cast<std::size_t>(std::lround(sampleRate * kWindowSeconds));
    return length + length % 2;
}

double Squared(double value) {
    return value * value;
}

}  // namespace

// LagOf reads m_sampleRate and the buffers need m_windowLength, so both must stay declared ahead
// of the others.
YinEstimator::YinEstimator(uint32_t sampleRate)
    : m_sampleRate(static_cast<float>(sampleRate)),
      m_windowLength(EvenWindowLength(sampleRate)),
      m_shortestLag(LagOf(kHighestPitchHz)),
      m_longestLag(LagOf(kLowestPitchHz)),
      m_correlator(m_windowLength, m_windowLength - 2),
      m_correlation(m_windowLength - 2),
      m_difference(m_windowLength - 2, 1.0f) {
    // Two neighbouring lags cannot both be strict minima, so half the table is room enough.
    m_dips.reserve(m_difference.size() / 2);
    m_candidates.reserve(kMaxCandidates);
}

std::size_t YinEstimator::LagOf(float frequencyHz) const {
    return static_cast<std::size_t>(std::lround(m_sampleRate / frequencyHz));
}

std::span<const PitchCandidate> YinEstimator::Estimate(std::span<const float> frame) {
    MeasureDifference(frame);
    const bool certain = FindDips();

    // Taken before the sort, which only reorders m_dips, so the span ends up over the lowest
    // scores.
    const std::span best = std::span(m_dips).first(std::min(m_dips.size(), kMaxCandidates));
    std::ranges::partial_sort(m_dips, m_dips.begin() + std::ssize(best), {},
                              [&](std::size_t lag) { return std::pair(m_difference[lag], lag); });
    m_candidates.clear();
    for (const std::size_t lag : best) {
        const float score = m_difference[lag];
        // A best score of 0.3 admits others up to 0.4. A best of 0.75 admits up to 0.8, and one of
        // 0.85 leaves the result empty.
        if (score > std::min(m_difference[best.front()] + kScoreMargin, kWorstScore)) break;
        const float period = certain ? static_cast<float>(lag) : RefinedLag(lag);
        m_candidates.push_back({m_sampleRate / period, score});
    }
    return m_candidates;
}

void YinEstimator::MeasureDifference(std::span<const float> frame) {
    m_correlator.Correlate(frame, frame.subspan(1), m_correlation);

    // Summed afresh for every frame, so that neither rounding nor a wild sample outlives it.
    double firstEnergy = 0.0;
    for (const float sample : frame.first(m_windowLength)) firstEnergy += Squared(sample);

    double laggedEnergy = firstEnergy;
    double cumulative = 0.0;
    for (std::size_t lag = 1; lag < m_difference.size(); ++lag) {
        // Slides the energy window by one sample: the newest square enters and the oldest leaves.
        laggedEnergy += Squared(frame[lag + m_windowLength - 1]) - Squared(frame[lag - 1]);
        const double difference = laggedEnergy + firstEnergy - 2.0 * m_correlation[lag];
        cumulative += difference;
        const auto score = static_cast<float>(static_cast<double>(lag) * difference / cumulative);
        m_difference[lag] = std::isfinite(score) ? score : 1.0f;  // silence is 0 / 0
    }
}

bool YinEstimator::FindDips() {
    m_dips.clear();
    // The table's last entry is excluded because the loop reads lag + 1. At 48000 Hz the default
    // limits search lags 62 to 798, as the table holds only 800.
    const std::size_t end = std::min(m_longestLag - 2, m_difference.size() - 1);
    for (std::size_t lag = m_shortestLag + 2; lag < end; ++lag) {
        const float score = m_difference[lag];
        if (score >= m_difference[lag - 1] || score >= m_difference[lag + 1]) continue;
        m_dips.push_back(lag);
        // Stopping at the shortest convincing period keeps its multiples, which would read as
        // lower octaves, out of the list.
        if (score < kCertainScore) return true;
    }
    return false;
}

float YinEstimator::RefinedLag(std::size_t lag) const {
    const double before = m_difference[lag - 1];
    const double after = m_difference[lag + 1];
    // Fits a parabola through three points. Scores 0.5, 0.2, 0.3 give a curvature of 0.4 and move
    // the lag by +0.25. A strict dip keeps the curvature above zero.
    const double curvature = (before - m_difference[lag]) + (after - m_difference[lag]);
    return static_cast<float>(static_cast<double>(lag) + 0.5 * (before - after) / curvature);
}

}  // namespace sonavex::voice
