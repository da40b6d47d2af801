#pragma once

#include <cstddef>
#include <cstdint>

#include "sonavex/params/curve.h"

/// Parameter indices of DSP_ID_DIALOG_CONTOUR. Setting one needs a format; reading does not.
namespace sonavex::params::dialog_contour {

enum Index : uint32_t {
    kSelection = 0,            ///< Selection. Set it for each pass, and after Reset.
    kProgress = 1,             ///< Progress, read only.
    kPoints = 2,               ///< CurvePoints; y = 1 stands for 6 semitones.
    kPreset = 3,               ///< uint32_t, a Preset. The one in force answers S_FALSE.
    kSmoothing = 4,            ///< float, clamped to 0..10.
    kFormantFollow = 5,        ///< float, clamped to -1..1: formants against or with the pitch.
    kCurve = 6,                ///< CurveView, read only.
    kPitchOffset = 7,          ///< float, semitones added to the contour, clamped to -6..6.
    kCurrentContourPitch = 8,  ///< float, read only: the contour's semitones at this moment.
};

enum Preset : uint32_t {
    kFlat = 0,
    kHighStart = 1,
    kFallingEnd = 2,
    kLowStart = 3,
    kRisingEnd = 4,
    kCustom = 5,  ///< In force once points, smoothing, formant follow or offset have been set.
};

/// ParamValueType::kFeedRange, in frames, as of the moment at which the selection was set.
struct Progress {
    uint64_t position;
    uint64_t remaining;
};
static_assert(sizeof(Progress) == 16 && offsetof(Progress, remaining) == 8);

}  // namespace sonavex::params::dialog_contour
