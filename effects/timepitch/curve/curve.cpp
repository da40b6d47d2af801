/*
 * Checks and copies the curves a host hands over, and turns splines into heights for display. For
 * a view, RenderCurveView tabulates the visible window with a BSplineRatioProvider and passes each
 * height through HeightInView.
 */
#include "effects/timepitch/curve/curve.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "effects/timepitch/curve/ratio_provider.h"

namespace sonavex {
namespace {

constexpr double kEdgeTolerance = 1e-5;  // keeps a curve that runs along an edge in view
constexpr float kOutOfView = -1.0f;

bool IsFinite(float value) {
    return std::isfinite(value);
}

bool HasExtent(const params::CurveView& view) {
    const std::initializer_list<float> edges{view.start, view.span, view.low, view.viewSpan};
    return std::ranges::all_of(edges, IsFinite) && view.count >= 1 && view.span > 0.0f &&
           view.viewSpan > 0.0f;
}

}  // namespace

HRESULT Curve::Assign(const params::CurvePoints& record) {
    // Tested before the pointers, so an empty record with null arrays gives E_INVALIDARG.
    if (record.count < 1) return E_INVALIDARG;
    if (!record.x || !record.y) return E_POINTER;
    // The checks run on this copy, and it is moved in only at the end. That keeps the old points
    // on refusal and lets the record point into this curve.
    Curve given{{record.x, record.x + record.count}, {record.y, record.y + record.count}};
    const auto isWithinSelection = [](float place) { return place >= 0.0f && place <= 1.0f; };
    // A NaN fails the range test. Equal neighbours in x pass, so a curve may have a vertical step.
    if (!std::ranges::all_of(given.x, isWithinSelection) || !std::ranges::is_sorted(given.x) ||
        !std::ranges::all_of(given.y, IsFinite))
        return E_INVALIDARG;
    *this = std::move(given);
    return S_OK;
}

// The pointers hold until points are appended or replaced.
params::CurvePoints Curve::AsRecord() const {
    return {static_cast<int32_t>(Size()), x.data(), y.data()};
}

Curve Curve::ExtendedToEnds() const {
    Curve extended;
    // Points (0.25, 0.5) and (0.75, -0.5) become (0, 0.5), (0.25, 0.5), (0.75, -0.5) and (1,
    // -0.5).
    if (x.front() != 0.0f) extended.Append(0.0f, y.front());
    for (std::size_t i = 0; i < Size(); ++i) extended.Append(x[i], y[i]);
    if (x.back() != 1.0f) extended.Append(1.0f, y.back());
    return extended;
}

float HeightInView(const params::CurveView& view, double y) {
    // Heights of -1..1 become 0..1 before the window applies. With low 0.5, viewSpan 0.25 and
    // height 100, y = 0.25 lies 0.125 above low and shows at 50.
    const double aboveLow = (y + 1.0) * 0.5 - view.low;
    const bool isInView = aboveLow >= -kEdgeTolerance && aboveLow <= view.viewSpan + kEdgeTolerance;
    return isInView ? static_cast<float>(aboveLow / view.viewSpan * view.height) : kOutOfView;
}

HRESULT RenderCurveView(const Spline& spline, const params::CurveView& view) {
    if (!HasExtent(view)) return E_INVALIDARG;
    if (!view.values) return E_POINTER;
    // One entry per value, so each lookup below falls on its own entry, up to rounding. The range
    // of 0 semitones does not matter, as only heights are read.
    const BSplineRatioProvider provider(spline, view.count, 0.0f, view.start, view.span);
    for (int32_t i = 0; i < view.count; ++i) {
        const double y = provider.RatioAt(static_cast<double>(i) / view.count, true);
        view.values[i] = HeightInView(view, y);
    }
    return S_OK;
}

}  // namespace sonavex
