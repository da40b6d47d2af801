/*
 * Builds a four-term cosine window and gives the shape its spectral peak takes when a sinusoid
 * falls between bins. The window is computed on each call, while the lobe comes from a table
 * filled on the first call and only read afterwards. Both use kTerms, so a change there alters the
 * window and its lobe together.
 */
#include "effects/timepitch/voice_morpher/blackman_harris.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sonavex::voice {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::array kTerms{0.35875, 0.48829, 0.14128, 0.01168};

/// Measured in bins, the lobe hardly depends on the window's length, so one length serves all.
constexpr double kModelLength = 512.0;
/// Straight lines between this many steps are within 1e-6 of the lobe.
constexpr std::size_t kStepsPerBin = 512;

using LobeTable = std::array<Lobe, kStepsPerBin + 1>;

/// The transform of the rectangular window.
double Dirichlet(double offsetBins) {
    // The limit of the quotient below, which would be 0/0 here. The table's offsets are multiples
    // of 1/512 and exact in binary, so the equality test does catch them.
    if (offsetBins == 0.0) return kModelLength;
    const double angle = std::numbers::pi * offsetBins;
    return std::sin(angle) / std::sin(angle / kModelLength);
}

// Each cosine term splits into two half-weight copies of the rectangular transform, shifted by i
// bins either way. Dividing by the value at 0 makes the peak 1; one bin away it is 0.48829 / 2 /
// 0.35875, about 0.68.
double WindowTransform(double offsetBins) {
    double sum = 0.0;
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
        const auto shift = static_cast<double>(i);
        sum += kTerms[i] / 2.0 * (Dirichlet(offsetBins - shift) + Dirichlet(offsetBins + shift));
    }
    return sum / (kModelLength * kTerms[0]);
}

LobeTable TabulateLobes() {
    LobeTable table;
    for (std::size_t step = 0; step < table.size(); ++step) {
        // Row 0 starts at -4.5 and row 512 at -3.5; row 256 holds the offsets -4 to 4.
        double offsetBins = static_cast<double>(step) / kStepsPerBin - 0.5 - kLobeHalfWidthBins;
        for (float& value : table[step]) {
            value = static_cast<float>(WindowTransform(offsetBins));
            offsetBins += 1.0;
        }
    }
    return table;
}

}  // namespace

std::vector<float> BlackmanHarrisWindow(std::size_t length) {
    std::vector<double> shape(length);
    for (std::size_t n = 0; n < length; ++n) {
        // Dividing by length - 1 gives the first and last samples the same value, and needs a
        // length of at least 2.
        const double x = kTwoPi * static_cast<double>(n) / static_cast<double>(length - 1);
        shape[n] = kTerms[0] - kTerms[1] * std::cos(x) + kTerms[2] * std::cos(2.0 * x) -
                   kTerms[3] * std::cos(3.0 * x);
    }
    const double sum = std::accumulate(shape.begin(), shape.end(), 0.0);
    std::vector<float> window(length);
    std::ranges::transform(shape, window.begin(),
                           [sum](double value) { return static_cast<float>(value / sum); });
    return window;
}

Lobe BlackmanHarrisLobe(float offsetBins) {
    static const LobeTable table = TabulateLobes();
    const float position = (offsetBins + 0.5f) * kStepsPerBin;
    // Stops at 511 so that step + 1 stays in the table: an offset of 0.5 gives position 512, hence
    // step 511 and fraction 1, which is exactly the last row.
    const auto step = static_cast<std::size_t>(std::clamp(position, 0.0f, kStepsPerBin - 1.0f));
    const float fraction = position - static_cast<float>(step);
    Lobe lobe;
    for (std::size_t j = 0; j < lobe.size(); ++j)
        lobe[j] = table[step][j] + fraction * (table[step + 1][j] - table[step][j]);
    return lobe;
}

}  // namespace sonavex::voice
