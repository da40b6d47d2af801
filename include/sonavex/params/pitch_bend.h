#pragma once

#include <cstdint>

#include "sonavex/params/curve.h"

/// Parameter indices of DSP_ID_PITCH_BEND.
namespace sonavex::params::pitch_bend {

enum Index : uint32_t {
    kSelection = 0,  ///< Selection
    /// FeedRange, read only. Read it once the selection and the curve are set: that also prepares
    /// the silence which stands in for audio beyond the ends of the clip.
    kFeedRange = 1,
    kPoints = 2,        ///< CurvePoints
    kPreset = 3,        ///< uint32_t, a Preset. It sets the points, the range and the smoothing.
    kRange = 4,         ///< float, the semitones of y = 1. It acts up to five octaves either way.
    kOutputLength = 5,  ///< int32_t, read only: the frames of the whole pass.
    kCurveView = 6,     ///< CurveView, read only
    kSmooth = 7,        ///< bool. Takes effect with the next change of the selection or the curve.
};

enum Preset : uint32_t {
    kFlat = 0,
    kDip = 1,
    kSpinUp = 2,
    kWobble = 3,
    kSpinDown = 4,
    kLift = 5,
    kCustom = 6,  ///< Selected by setting the points or the range.
};

}  // namespace sonavex::params::pitch_bend
