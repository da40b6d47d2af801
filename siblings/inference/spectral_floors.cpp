/*
 * Shapes and measures spectra whose index is the bin number. The two floor functions copy the
 * input and then walk down from an upper bin, so each value is limited by the already limited
 * neighbour above it. The slope is a straight-line fit gathered from running sums in a single
 * pass.
 */
#include "siblings/inference/spectral_floors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sonavex::models {

void FallingFloor(std::span<const float> in, std::size_t highest, std::span<float> out) {
    std::ranges::copy(in, out.begin());
    // The decrement in the condition makes the first bin visited the one below the top, so `k + 1`
    // stays in range.
    for (std::size_t k = std::min(highest, out.size() - 1); k-- > 0;)
        out[k] = std::min(out[k], out[k + 1]);
}

void LimitRise(std::span<const float> in, std::size_t lowest, std::size_t highest,
               float dbPerOctave, std::span<float> out) {
    // Power may grow by the factor (k + 1)^e / k^e from bin k + 1 down to bin k.
    const double exponent = dbPerOctave / (10.0 * std::log10(2.0));
    std::ranges::copy(in, out.begin());
    for (std::size_t k = std::min(highest, out.size() - 1); k-- > lowest;) {
        // At 6 dB per octave the exponent is about 1.99, so bin 1 may hold at most about 3.98
        // times bin 2, which is 6 dB over that octave.
        const double growth =
            std::pow(static_cast<double>(k + 1) / static_cast<double>(k), exponent);
        out[k] = std::min(out[k], static_cast<float>(out[k + 1] * growth));
    }
}

float SlopeDbPerOctave(std::span<const float> values, std::size_t first, std::size_t last) {
    double n = 0, x = 0, y = 0, xx = 0, xy = 0;
    // Starts at bin 1 at the lowest, since bin 0 has no finite logarithm.
    for (std::size_t k = std::max<std::size_t>(first, 1); k <= last && k < values.size(); ++k) {
        // Written as a negation so that NaN is left out along with zero and negative values.
        if (!(values[k] > 0.0f)) continue;
        const double octave = std::log2(static_cast<double>(k));
        const double db = 10.0 * std::log10(static_cast<double>(values[k]));
        n += 1, x += octave, y += db, xx += octave * octave, xy += octave * db;
    }
    const double spread = n * xx - x * x;
    if (n < 3 || !(spread > 0.0)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>((n * xy - x * y) / spread);
}

}  // namespace sonavex::models
