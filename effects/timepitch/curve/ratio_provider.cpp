#include "effects/timepitch/curve/ratio_provider.h"

#include <algorithm>
#include <cmath>

#include "effects/timepitch/common/semitones.h"
#include "effects/timepitch/curve/b_spline.h"

namespace sonavex {
namespace {

constexpr int kBisections = 24;  // the precision of a float

/// The first t at which a spline that never falls reaches `x`, or 1 when it does not pass there.
float FindParameter(const CBSpline& spline, double x) {
    const double first = spline.Evaluate(0.0f);
    if (x <= first) return x == first ? 0.0f : 1.0f;
    float below = 0.0f;
    float above = 1.0f;
    for (int i = 0; i < kBisections; ++i) {
        const float middle = 0.5f * (below + above);
        (spline.Evaluate(middle) < x ? below : above) = middle;
    }
    return above;
}

}  // namespace

BSplineRatioProvider::BSplineRatioProvider(const Spline& spline, std::size_t entries,
                                           float rangeSemitones, double start, double span)
    : m_ratios(entries), m_values(entries), m_maxRatio(SemitonesToRatio(std::abs(rangeSemitones))) {
    const std::size_t points = spline.points.Size();
    const std::vector<float> knots = CBSpline::ClampedKnots(std::min(spline.order, points), points);
    CBSpline splineX;
    CBSpline splineY;
    splineX.Set(knots, spline.points.x);
    splineY.Set(knots, spline.points.y);

    for (std::size_t i = 0; i < entries; ++i) {
        const double x = start + span * static_cast<double>(i) / static_cast<double>(entries);
        m_values[i] = splineY.Evaluate(FindParameter(splineX, x));
        m_ratios[i] = SemitonesToRatio(-rangeSemitones * std::clamp(m_values[i], -1.0, 1.0));
    }
}

double BSplineRatioProvider::RatioAt(double t, bool values) const {
    const std::vector<double>& table = values ? m_values : m_ratios;
    if (!(t >= 0.0 && t < 1.0) || table.empty()) return 0.0;
    const double place = static_cast<double>(table.size()) * t;
    const auto i = static_cast<std::size_t>(place);
    if (i + 1 >= table.size()) return table.back();
    // In this form a level stretch of the table is returned exactly.
    return table[i] + (place - static_cast<double>(i)) * (table[i + 1] - table[i]);
}

}  // namespace sonavex
