/*
 * Turns windowed frames into normalised magnitudes, collects them by bin and frame, and rates each
 * bin by how close its third lowest magnitude comes to a peak. A block needs exactly
 * kFramesPerBlock calls of AddFrame before ComputeRatios, which reorders the rows and rewinds the
 * column.
 */
#include "effects/restoration/dehum/hum_analysis.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::dehum {
namespace {

constexpr std::size_t kFramesForPeak = 33;
constexpr std::size_t kDropoutsIgnored = 2;
constexpr float kSilentMagnitude = 0.0001f;

}  // namespace

CHumSpectrum::CHumSpectrum()
    : m_window(numeric::BlackmanWindow(kFftSize)),
      m_windowSum(static_cast<float>(numeric::Sum(m_window))) {}

void CHumSpectrum::Magnitude(std::span<const float> frame, BinValues& magnitudes) {
    numeric::Multiply(frame, m_window, std::span(m_spectrum).first(kFftSize));
    m_transform.Forward(m_spectrum, m_spectrum);
    numeric::Magnitude(m_spectrum, magnitudes);
    for (float& magnitude : magnitudes)
        magnitude = std::isfinite(magnitude) ? magnitude / m_windowSum : 0.0f;
}

void CStationarityMatrix::AddFrame(const BinValues& magnitudes) {
    for (std::size_t bin = 0; bin < kBins; ++bin) m_rows[bin][m_columns] = magnitudes[bin];
    ++m_columns;
}

void CStationarityMatrix::ComputeRatios(BinValues& ratios, BinValues& keptLevels) {
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        auto& row = m_rows[bin];
        // Must come before nth_element, which breaks the time order: the peak covers only the
        // first 33 of the 40 frames.
        const float peak = *std::max_element(row.begin(), row.begin() + kFramesForPeak);
        std::ranges::nth_element(row, row.begin() + kDropoutsIgnored);
        // A row of 0, 0, 0.4 and otherwise 0.5 keeps 0.4 and rates 0.8, so two dropouts cost
        // nothing.
        keptLevels[bin] = row[kDropoutsIgnored];
        ratios[bin] = peak < kSilentMagnitude ? 0.0f : keptLevels[bin] / peak;
    }
    m_columns = 0;
}

}  // namespace sonavex::dehum
