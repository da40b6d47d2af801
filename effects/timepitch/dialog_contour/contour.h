#pragma once

#include "effects/timepitch/curve/curve.h"
#include "effects/timepitch/curve/spline_function.h"

namespace sonavex::voice {

/// An intonation over a selection: the user's points and the spline that smooths them.
class Contour {
public:
    static constexpr float kMaxSmoothing = 10.0f;

    /// A smoothing of 0 joins the points with straight lines. Up to 5 the corners get rounder;
    /// from there on the peaks also sink toward the line between the two ends.
    Contour(Curve points, float smoothing);

    const Curve& Points() const { return m_points; }
    float Smoothing() const { return m_smoothing; }
    /// The points stay where they are in memory, since a host may hold pointers to them.
    void SetSmoothing(float smoothing);

    /// At a share of the selection: 6 for a height of 1, and -7 for any height beyond -1..1.
    float SemitonesAt(double place) const;
    HRESULT SampleContour(const params::CurveView& view) const {
        return RenderCurveView(m_spline, view);
    }

private:
    Curve m_points;
    float m_smoothing;
    Spline m_spline;
    SplineFunction m_function;
};

}  // namespace sonavex::voice
