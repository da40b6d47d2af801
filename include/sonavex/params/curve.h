#pragma once

#include <cstddef>
#include <cstdint>

/// The records of the effects that follow a curve over a selection: pitch bend and dialog contour.
namespace sonavex::params {

/// ParamValueType::kSelection, in frames. The selection lies within the clip, and the position
/// within the selection.
struct Selection {
    uint64_t clipLength;
    uint64_t start;
    uint64_t length;
    uint64_t position;  ///< Where processing begins, counted from the start of the clip.
};
static_assert(sizeof(Selection) == 32);
static_assert(offsetof(Selection, start) == 8 && offsetof(Selection, length) == 16);
static_assert(offsetof(Selection, position) == 24);

/// ParamValueType::kFeedRange: the frames of the clip that the host is to send.
struct FeedRange {
    uint64_t start;
    uint64_t length;
};
static_assert(sizeof(FeedRange) == 16 && offsetof(FeedRange, length) == 8);

/// ParamValueType::kCurvePoints. SetParam copies the arrays; GetParam points into the effect's own,
/// which last until the points change.
struct CurvePoints {
    int32_t count;   ///< At least 1.
    const float* x;  ///< Places in the selection, within 0..1 and never descending.
    const float* y;  ///< Nominally -1..1; positive values raise the pitch.
};
static_assert(sizeof(CurvePoints) == 24);
static_assert(offsetof(CurvePoints, x) == 8 && offsetof(CurvePoints, y) == 16);

/// ParamValueType::kCurveView: a window on the curve for drawing it. The host fills in every field
/// and GetParam writes `values`. Vertically, 0 stands for y = -1 and 1 for y = +1.
struct CurveView {
    int32_t count;
    int32_t height;  ///< The value of the window's upper edge.
    float start;     ///< The left edge and the width, as shares of the selection.
    float span;
    float low;  ///< The lower edge and the window's vertical extent.
    float viewSpan;
    float* values;  ///< `count` heights, or -1 where the curve leaves the window.
};
static_assert(sizeof(CurveView) == 32);
static_assert(offsetof(CurveView, height) == 4 && offsetof(CurveView, start) == 8);
static_assert(offsetof(CurveView, span) == 12 && offsetof(CurveView, low) == 16);
static_assert(offsetof(CurveView, viewSpan) == 20 && offsetof(CurveView, values) == 24);

}  // namespace sonavex::params
