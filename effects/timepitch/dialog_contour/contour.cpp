#include "effects/timepitch/dialog_contour/contour.h"

#include <cmath>
#include <utility>

namespace sonavex::voice {
namespace {

constexpr float kFlatteningStart = 5.0f;
constexpr float kMostFlattening = 0.7f;

constexpr float kRangeSemitones = 6.0f;
/// The whole contour, at one unit of height to the semitone.
constexpr params::CurveView kSemitoneView{.height = 12, .span = 1.0f, .viewSpan = 1.0f};

/// Appends the point that lies `share` of the way from one point of `curve` to another.
void AppendBetween(const Curve& curve, std::size_t from, std::size_t to, float share, Curve& out) {
    out.Append(std::lerp(curve.x[from], curve.x[to], share),
               std::lerp(curve.y[from], curve.y[to], share));
}

/// Puts a point on either side of each corner; the closer they are, the tighter the spline turns.
Curve CutCorners(const Curve& curve, float smoothing) {
    const float share = smoothing / Contour::kMaxSmoothing;
    Curve cut{{curve.x.front()}, {curve.y.front()}};
    for (std::size_t i = 1; i + 1 < curve.Size(); ++i) {
        AppendBetween(curve, i, i - 1, share, cut);
        cut.Append(curve.x[i], curve.y[i]);
        AppendBetween(curve, i, i + 1, share, cut);
    }
    cut.Append(curve.x.back(), curve.y.back());
    return cut;
}

/// For a curve from x = 0 to x = 1.
Curve FlattenPoints(Curve curve, float smoothing) {
    const float kept = 1.0f - (smoothing - kFlatteningStart) * kMostFlattening /
                                  (Contour::kMaxSmoothing - kFlatteningStart);
    for (std::size_t i = 1; i + 1 < curve.Size(); ++i) {
        const float baseline = std::lerp(curve.y.front(), curve.y.back(), curve.x[i]);
        curve.y[i] = std::lerp(baseline, curve.y[i], kept);
    }
    return curve;
}

Curve SubdividePoints(const Curve& curve) {
    Curve divided{{curve.x.front()}, {curve.y.front()}};
    for (std::size_t i = 1; i < curve.Size(); ++i) {
        AppendBetween(curve, i - 1, i, 0.5f, divided);
        divided.Append(curve.x[i], curve.y[i]);
    }
    return divided;
}

Spline SplineThrough(const Curve& points, float smoothing) {
    if (points.Size() == 1) return {1, points};
    const Curve extended = points.ExtendedToEnds();
    if (smoothing == 0.0f || points.IsSingleLine()) return {2, extended};
    if (smoothing < kFlatteningStart) return {4, CutCorners(extended, smoothing)};
    return {4, SubdividePoints(FlattenPoints(extended, smoothing))};
}

}  // namespace

Contour::Contour(Curve points, float smoothing)
    : m_points(std::move(points)),
      m_smoothing(smoothing),
      m_spline(SplineThrough(m_points, smoothing)),
      m_function(m_spline) {}

void Contour::SetSmoothing(float smoothing) {
    m_spline = SplineThrough(m_points, smoothing);
    m_function = SplineFunction(m_spline);
    m_smoothing = smoothing;
}

float Contour::SemitonesAt(double place) const {
    return HeightInView(kSemitoneView, m_function.ValueAt(place)) - kRangeSemitones;
}

}  // namespace sonavex::voice
