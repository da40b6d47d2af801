/*
 * Supplies the built-in bend shapes and turns a list of points into the order and control points
 * of a spline. FromPreset copies a table row into a curve of its own, which the caller may then
 * edit. BuildControlPoints leaves that curve as it is and picks the order from the number and
 * layout of its points.
 */
#include "effects/timepitch/pitch_bend/bend_curve.h"

#include <span>

namespace sonavex {
namespace {

struct Point {
    float x;
    float y;
};

struct Preset {
    float rangeSemitones;
    bool smooth;
    std::span<const Point> points;
};

// clang-format off
constexpr Point kFlat[] = {{0, 0}};
constexpr Point kDip[] = {
    {0.0621f, 0}, {0.1f, -1}, {0.1367f, -1}, {0.1615f, -1},
    {0.8327f, -1}, {0.8576f, -1}, {0.8948f, -1}, {0.9321f, 0}};
constexpr Point kSpinUp[] = {{0.1f, -1}, {0.199f, 0}};
constexpr Point kWobble[] = {
    {0, 0}, {0.0375f, 0.18f}, {0.05f, 0.5f}, {0.1f, 0.5f}, {0.1625f, -1}, {0.1875f, -0.24f},
    {0.2f, 1}, {0.2375f, 1}, {0.3125f, -0.7f}, {0.3375f, -0.8f}, {0.35f, 0.8f}, {0.5875f, 0.5f},
    {0.65f, -0.5f}, {0.8125f, 0}};
constexpr Point kSpinDown[] = {{0.1491f, 0}, {0.9197f, -0.1f}, {0.9818f, -0.7f}, {1, -1}};
constexpr Point kLift[] = {
    {0.0621f, 0}, {0.1f, 1}, {0.1367f, 1}, {0.1615f, 1},
    {0.8327f, 1}, {0.8576f, 1}, {0.8948f, 1}, {0.9321f, 0}};
// clang-format on

constexpr Preset kPresets[] = {
    {24, false, kFlat}, {2, true, kDip},       {24, true, kSpinUp},
    {8, true, kWobble}, {48, true, kSpinDown}, {2, true, kLift},
};

constexpr std::size_t kConstant = 1;
constexpr std::size_t kLinear = 2;
constexpr std::size_t kCubic = 4;

}  // namespace

BendCurve BendCurve::FromPreset(uint32_t preset) {
    // The index is not checked here: it has to be below 6, the number of rows, so
    // PitchBender::SetPreset keeps kCustom away from this call.
    const Preset& chosen = kPresets[preset];
    BendCurve curve{chosen.rangeSemitones, chosen.smooth, {}};
    for (const Point& point : chosen.points) curve.points.Append(point.x, point.y);
    return curve;
}

Spline BendCurve::BuildControlPoints() const {
    // Order 1 is a constant, so a lone point such as kFlat bends the whole selection alike.
    if (points.Size() == 1) return {kConstant, points};
    if (points.IsSingleLine()) return {kLinear, points};
    Spline spline{smooth ? kCubic : kLinear, points.ExtendedToEnds()};
    // Points a, b, c become a, b, b, c, in x and y alike, so both lists stay equally long.
    if (spline.points.Size() < spline.order) {
        // A cubic needs four points, so the middle one of three counts twice.
        for (std::vector<float>* values : {&spline.points.x, &spline.points.y})
            *values = {values->front(), (*values)[1], (*values)[1], values->back()};
    }
    return spline;
}

}  // namespace sonavex
