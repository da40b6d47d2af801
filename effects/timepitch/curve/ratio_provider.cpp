/*
 * Samples a spline once into two tables, one of heights and one of playback ratios, so that later
 * lookups only interpolate between neighbouring entries.
 */
#include "effects/timepitch/curve/ratio_provider.h"

#include <algorithm>
#include <cmath>

#include "effects/timepitch/common/semitones.h"
#include "effects/timepitch/curve/spline_function.h"

namespace sonavex {

BSplineRatioProvider::BSplineRatioProvider(const Spline& spline, std::size_t entries,
                                           float rangeSemitones, double start, double span)
    : m_ratios(entries), m_values(entries), m_maxRatio(SemitonesToRatio(std::abs(rangeSemitones))) {
    const SplineFunction function(spline);
    for (std::size_t i = 0; i < entries; ++i) {
        const double x = start + span * static_cast<double>(i) / static_cast<double>(entries);
        m_values[i] = function.ValueAt(x);
        // The minus sign makes a rise shorten the output: with a range of 12, height 1 gives 0.5
        // and height -1 gives 2. The clamp keeps ratios within m_maxRatio and its reciprocal;
        // m_values stays unclamped.
        m_ratios[i] = SemitonesToRatio(-rangeSemitones * std::clamp(m_values[i], -1.0, 1.0));
    }
}

double BSplineRatioProvider::RatioAt(double t, bool values) const {
    const std::vector<double>& table = values ? m_values : m_ratios;
    if (!(t >= 0.0 && t < 1.0) || table.empty()) return 0.0;
    const double place = static_cast<double>(table.size()) * t;
    const auto i = static_cast<std::size_t>(place);
    // There is no entry for t = 1, so the last one is held: with 4 entries, from t = 0.75 on.
    if (i + 1 >= table.size()) return table.back();
    // In this form a level stretch of the table is returned exactly.
    return table[i] + (place - static_cast<double>(i)) * (table[i + 1] - table[i]);
}

std::size_t BSplineRatioProvider::PieceAt(double t) const {
    // Between two entries the ratio is linear, so the entry's index serves as the number. Unlike
    // RatioAt this checks nothing: t must lie in 0 <= t < 1.
    return static_cast<std::size_t>(static_cast<double>(m_ratios.size()) * t);
}

}  // namespace sonavex
