/*
 * Finds which peaks of a spectrum belong to the multiples of a given pitch. Find first lists the
 * local maxima in rising frequency, then walks the harmonic numbers and the peaks upwards
 * together, so a peak serves one harmonic at most. Levels place the peaks, and the interleaved
 * complex spectrum supplies their phases. Both lists are members reused by each call, so the
 * returned span holds only until the next Find.
 */
#include "effects/timepitch/voice_morpher/harmonic_finder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace sonavex::voice {
namespace {

constexpr std::size_t kPeakWidthBins = 3;
constexpr float kTolerance = 0.2f;  // of the frequency at which a harmonic is expected

/// The equivalent of `phase` that lies within half a turn of `previous`.
float UnwrapPhase(float previous, float phase) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const float step = phase - previous;
    // One turn is enough, as two atan2 results differ by at most 2 pi. From 3.0 to -3.0 the step
    // is -6.0, so the result is about 3.28.
    return std::abs(step) > kPi ? phase - std::copysign(2.0f * kPi, step) : phase;
}

// Interpolates between the bins on either side, so bin k + 1 must exist. Unwrapping first keeps
// the line from running the long way round the circle.
float PhaseAt(std::span<const float> spectrum, float bin) {
    const auto k = static_cast<std::size_t>(bin);
    const float below = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
    const float above = UnwrapPhase(below, std::atan2(spectrum[2 * k + 3], spectrum[2 * k + 2]));
    return below + (bin - static_cast<float>(k)) * (above - below);
}

/// The bins within a peak's width of `bin`.
std::span<const float> Around(std::span<const float> levelsDb, std::size_t bin) {
    const std::size_t end = std::min(bin + kPeakWidthBins + 1, levelsDb.size());
    return levelsDb.first(end).subspan(bin - std::min(bin, kPeakWidthBins));
}

}  // namespace

// `bin` need not be the top itself: the highest level within three bins is taken, and the levels
// must climb to it and fall after it over its own neighbourhood. Equal neighbours pass.
bool IsSpectralPeak(std::span<const float> levelsDb, std::size_t bin) {
    const float* const top = &*std::ranges::max_element(Around(levelsDb, bin));
    const std::span slopes = Around(levelsDb, top - levelsDb.data());
    return std::is_sorted(slopes.data(), top + 1) &&
           std::is_sorted(top, slopes.data() + slopes.size(), std::greater());
}

HarmonicFinder::HarmonicFinder(uint32_t sampleRate, std::size_t transformSize,
                               std::size_t maxHarmonics)
    : m_binHz(static_cast<float>(sampleRate) / static_cast<float>(transformSize)),
      m_nyquistHz(static_cast<float>(sampleRate) / 2.0f),
      m_maxHarmonics(maxHarmonics) {
    // Two strict maxima are never adjacent, so the N/2 - 1 inner bins of an N-point transform hold
    // at most N/4 peaks.
    m_peaks.reserve(transformSize / 4);
    m_harmonics.reserve(maxHarmonics);
}

std::span<const Harmonic> HarmonicFinder::Find(float pitchHz, std::span<const float> spectrum,
                                               std::span<const float> levelsDb) {
    FindPeaks(levelsDb);
    m_harmonics.clear();
    std::size_t firstFree = 0;
    for (std::size_t number = 1; number <= m_maxHarmonics && firstFree < m_peaks.size(); ++number) {
        const float expectedHz = static_cast<float>(number) * pitchHz;
        if (expectedHz >= m_nyquistHz) break;
        const auto distanceHz = [&](std::size_t i) {
            return std::abs(m_peaks[i].bin * m_binHz - expectedHz);
        };

        std::size_t nearest = firstFree;
        // Peaks are in rising order, so the distance shrinks and then grows, and the search can
        // stop at the first peak that is no nearer. A tie keeps the lower one.
        while (nearest + 1 < m_peaks.size() && distanceHz(nearest + 1) < distanceHz(nearest))
            ++nearest;
        // For a 200 Hz pitch, harmonic 3 accepts peaks strictly between 480 and 720 Hz. A miss
        // leaves a gap in the numbers and uses up no peak.
        if (distanceHz(nearest) >= kTolerance * expectedHz) continue;

        const Peak& peak = m_peaks[nearest];
        m_harmonics.push_back(
            {number, peak.bin * m_binHz, peak.levelDb, PhaseAt(spectrum, peak.bin)});
        // Also passes over the unmatched peaks below, which keeps the harmonics' frequencies
        // rising.
        firstFree = nearest + 1;
    }
    return m_harmonics;
}

void HarmonicFinder::FindPeaks(std::span<const float> levelsDb) {
    m_peaks.clear();
    for (std::size_t k = 1; k + 1 < levelsDb.size(); ++k) {
        const float rise = levelsDb[k] - levelsDb[k - 1];
        const float fall = levelsDb[k] - levelsDb[k + 1];
        // Both differences must be strictly positive, so a flat top gives no peak and the divisor
        // below is never 0.
        if (!(rise > 0.0f && fall > 0.0f) || std::isinf(levelsDb[k])) continue;
        // The vertex of the parabola through the three levels.
        const float offset = 0.5f * (rise - fall) / (rise + fall);
        // Levels 0, 6 and 4 have a rise of 6 and a fall of 2, which puts the peak 0.25 bins above
        // k at a level of 6.25.
        m_peaks.push_back(
            {static_cast<float>(k) + offset, levelsDb[k] + offset * (rise - fall) / 4.0f});
    }
}

}  // namespace sonavex::voice
