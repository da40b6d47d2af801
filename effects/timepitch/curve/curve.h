#pragma once

#include <cstddef>
#include <vector>

#include "sonavex/params/curve.h"
#include "sonavex/result.h"

namespace sonavex {

/// The points of a curve over a selection, by ascending x.
struct Curve {
    std::size_t Size() const { return x.size(); }
    void Append(float pointX, float pointY) {
        x.push_back(pointX);
        y.push_back(pointY);
    }

    /// Takes a host's points, which may be this curve's own. A refused record changes nothing:
    /// E_INVALIDARG for no points or improper ones, E_POINTER for a missing array.
    HRESULT Assign(const params::CurvePoints& record);
    /// Points into this curve.
    params::CurvePoints AsRecord() const;

    /// Whether it is just two points, at x = 0 and x = 1.
    bool IsSingleLine() const { return Size() == 2 && x.front() == 0.0f && x.back() == 1.0f; }
    /// With its first and last values held out to x = 0 and x = 1. It must have a point.
    Curve ExtendedToEnds() const;

    std::vector<float> x;
    std::vector<float> y;
};

/// The control points of a clamped B-spline, at least one, and its order: 1 for a constant, 2 for
/// straight lines, 4 for a cubic.
struct Spline {
    std::size_t order;
    Curve points;
};

/// Where a value of the curve shows in a view, or -1 when it lies outside.
float HeightInView(const params::CurveView& view, double y);

/// Fills `view.values`. E_INVALIDARG for a window without extent, E_POINTER for a missing array.
HRESULT RenderCurveView(const Spline& spline, const params::CurveView& view);

/// Whether the selection lies within the clip and the position within the selection.
constexpr bool IsValidSelection(const params::Selection& selection) {
    return selection.start <= selection.clipLength &&
           selection.length <= selection.clipLength - selection.start &&
           selection.position >= selection.start &&
           selection.position - selection.start < selection.length;
}

}  // namespace sonavex
