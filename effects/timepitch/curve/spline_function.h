#pragma once

#include "effects/timepitch/curve/b_spline.h"
#include "effects/timepitch/curve/curve.h"

namespace sonavex {

/// A spline read as y over x. Reading it allocates nothing.
class SplineFunction {
public:
    explicit SplineFunction(const Spline& spline);

    /// Where the spline does not pass x, its last point counts.
    float ValueAt(double x) const;

private:
    CBSpline m_x;
    CBSpline m_y;
};

}  // namespace sonavex
