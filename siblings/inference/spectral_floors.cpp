#include "siblings/inference/spectral_floors.h"

#include <algorithm>
#include <cmath>

namespace sonavex::models {

void FallingFloor(std::span<const float> in, std::size_t highest, std::span<float> out) {
    std::ranges::copy(in, out.begin());
    for (std::size_t k = std::min(highest, out.size() - 1); k-- > 0;)
        out[k] = std::min(out[k], out[k + 1]);
}

void LimitRise(std::span<const float> in, std::size_t lowest, std::size_t highest,
               float dbPerOctave, std::span<float> out) {
    // Power may grow by the factor (k + 1)^e / k^e from bin k + 1 down to bin k.
    const double exponent = dbPerOctave / (10.0 * std::log10(2.0));
    std::ranges::copy(in, out.begin());
    for (std::size_t k = std::min(highest, out.size() - 1); k-- > lowest;) {
        const double growth =
            std::pow(static_cast<double>(k + 1) / static_cast<double>(k), exponent);
        out[k] = std::min(out[k], static_cast<float>(out[k + 1] * growth));
    }
}

}  // namespace sonavex::models
