#include "effects/restoration/de_hiss/robust_statistics.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {

// The nearest half of the values are neighbours, and the run that reaches least far from the centre
// is next to the first one that reaches further up than down.
SONAVEX_HOT_LOOP float WindowMad(std::span<const float> sorted, float centre) {
    const std::size_t span = sorted.size() / 2;
    const std::size_t runs = sorted.size() - span;
    unsigned first = 0;
    for (std::size_t i = 0; i < runs; ++i) first += sorted[i + span] - centre < centre - sorted[i];

    const auto reach = [&](std::size_t i) {
        return std::max(centre - sorted[i], sorted[i + span] - centre);
    };
    return std::min(reach(first > 0 ? first - 1 : 0),
                    reach(std::min<std::size_t>(first, runs - 1)));
}

float ArrayMad(std::span<const float> sorted) {
    return WindowMad(sorted, sorted[sorted.size() / 2]);
}

SONAVEX_HOT_LOOP float WindowVariance(std::span<const float> values) {
    const auto count = static_cast<double>(values.size());
    const double mean = numeric::Sum(values) / count;
    const auto squared = [mean](float value) { return (value - mean) * (value - mean); };

    std::array<double, 8> lanes{};
    std::size_t i = 0;
    for (; i + lanes.size() <= values.size(); i += lanes.size()) {
        for (std::size_t k = 0; k < lanes.size(); ++k) lanes[k] += squared(values[i + k]);
    }
    double total = std::reduce(lanes.begin(), lanes.end());
    for (; i < values.size(); ++i) total += squared(values[i]);
    return static_cast<float>(total / count);
}

}  // namespace sonavex::dehiss
