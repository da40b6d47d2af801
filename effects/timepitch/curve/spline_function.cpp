#include "effects/timepitch/curve/spline_function.h"

#include <algorithm>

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

SplineFunction::SplineFunction(const Spline& spline) {
    const std::size_t points = spline.points.Size();
    const std::vector<float> knots = CBSpline::ClampedKnots(std::min(spline.order, points), points);
    m_x.Set(knots, spline.points.x);
    m_y.Set(knots, spline.points.y);
}

float SplineFunction::ValueAt(double x) const {
    return m_y.Evaluate(FindParameter(m_x, x));
}

}  // namespace sonavex
