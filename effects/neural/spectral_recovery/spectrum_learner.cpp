/*
 * Averages the magnitude spectra of the stream and looks for the edge where the level falls away.
 * Feed adds each finished frame to a running mean, and EstimateCutoff can be called at any time to
 * evaluate the mean so far. It searches twice: a coarse pass over weighted, normalised levels
 * finds the region, and a fine pass over the plain decibel levels places the edge within it.
 */
#include "effects/neural/spectral_recovery/spectrum_learner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

// At 48 kHz the frame is 1536 samples and a bin 31.25 Hz, so these span about 2344 and 219 Hz.
constexpr std::size_t kWideDropBins = 75;
constexpr std::size_t kSteepDropBins = 7;

/// 32 ms, as a multiple of 4.
std::size_t FrameSizeFor(uint32_t rate) {
    // The division comes before the last factor, which rounds down to a multiple of 4: 44100 gives
    // 352 * 4 = 1408.
    return std::size_t{rate} * 32 / 4000 * 4;
}

}  // namespace

CSpectrumLearner::CSpectrumLearner(uint32_t lowestHz, uint32_t highestHz, uint32_t rate)
    : m_lowestHz(lowestHz),
      m_highestHz(highestHz),
      m_nyquistHz(static_cast<float>(rate) / 2.0f),
      m_framer(FrameSizeFor(rate), FrameSizeFor(rate) / 2),
      m_spectrum(2 * m_framer.Bins()),
      m_magnitudes(m_framer.Bins()),
      m_mean(m_framer.Bins()),
      m_weights(m_framer.Bins()),
      m_levelsDb(m_framer.Bins()),
      m_normalised(m_framer.Bins()) {
    // The weights fall from 1 at bin 0 to about 0.29 at the top.
    const double step = std::numbers::pi / (4.0 * static_cast<double>(m_weights.size()));
    for (std::size_t k = 0; k < m_weights.size(); ++k)
        m_weights[k] = static_cast<float>(1.0 - std::sin(step * static_cast<double>(k)));
}

void CSpectrumLearner::Feed(std::span<const float> samples) {
    m_framer.Input().Push(samples);
    while (m_framer.HasFrame()) AverageFrame();
}

void CSpectrumLearner::AverageFrame() {
    m_framer.NextFrame(m_spectrum);
    numeric::Magnitude(m_spectrum, m_magnitudes);
    if (!std::isfinite(numeric::Sum(m_magnitudes))) return;  // it would spoil the mean for good
    // Counts only frames that passed the check. The third one has frames = 2, so the mean becomes
    // 2/3 of the old mean plus 1/3 of the new magnitudes.
    const auto frames = static_cast<float>(m_framesAveraged++);
    numeric::Scale(m_mean, frames / (frames + 1.0f), m_mean);
    numeric::AddScaled(m_magnitudes, 1.0f / (frames + 1.0f), m_mean);
}

uint32_t CSpectrumLearner::EstimateCutoff() {
    UpdateLevels();
    const auto bins = static_cast<float>(m_mean.size());
    // If the lowest cutoff lies at or above half the sample rate, the search has no bins; the edge
    // is then 0 and is clamped to the lowest cutoff.
    const auto wideDrop =
        FindWideDrop(static_cast<std::size_t>(static_cast<float>(m_lowestHz) / m_nyquistHz * bins));
    const std::size_t edge = wideDrop ? FindSteepestDrop(*wideDrop) : 0;
    return std::clamp(static_cast<uint32_t>(static_cast<float>(edge) * m_nyquistHz / bins),
                      m_lowestHz, m_highestHz);
}

void CSpectrumLearner::UpdateLevels() {
    float lowestDb = std::numeric_limits<float>::max();
    // Starts at 0, so a spectrum wholly below 0 dB is scaled against 0 dB and not against its own
    // peak.
    float highestDb = 0.0f;
    for (std::size_t k = 0; k < m_mean.size(); ++k) {
        // The small offset keeps the logarithm finite for bins with a mean of zero.
        m_levelsDb[k] = static_cast<float>(GainToDb(m_mean[k] + 1e-10));
        lowestDb = std::min(lowestDb, m_levelsDb[k]);
        highestDb = std::max(highestDb, m_levelsDb[k]);
    }
    for (std::size_t k = 0; k < m_mean.size(); ++k)
        m_normalised[k] =
            (m_levelsDb[k] - lowestDb) / (highestDb - lowestDb + 1e-5f) * m_weights[k];
}

std::optional<std::size_t> CSpectrumLearner::FindWideDrop(std::size_t firstBin) const {
    std::optional<std::size_t> best;
    float largest = 0.0f;
    for (std::size_t k = firstBin; k < m_normalised.size(); ++k) {
        const float drop =
            m_normalised[k] - m_normalised[std::min(k + kWideDropBins, m_normalised.size() - 1)];
        // A drop must exceed zero, so before the first frame, when the levels are all equal, there
        // is no result.
        if (drop > largest) {
            largest = drop;
            best = k;
        }
    }
    return best;
}

std::size_t CSpectrumLearner::FindSteepestDrop(std::size_t firstBin) const {
    std::size_t best = 0;
    float largestDb = -1.0f;
    // Tries the starts within the wide window only, and stops early enough that the bin 7 further
    // on still exists.
    for (std::size_t k = firstBin;
         k < firstBin + kWideDropBins && k + kSteepDropBins < m_levelsDb.size(); ++k) {
        const float dropDb = m_levelsDb[k] - m_levelsDb[k + kSteepDropBins];
        if (dropDb > largestDb) {
            largestDb = dropDb;
            best = k;
        }
    }
    return best;
}

}  // namespace sonavex
