#pragma once

#include <cstdint>

#include "effects/timepitch/curve/curve.h"

namespace sonavex {

/// How a selection is to be bent.
struct BendCurve {
    /// One of the built-in params::pitch_bend::Preset values.
    static BendCurve FromPreset(uint32_t preset);

    /// The spline through all of the selection that these points stand for.
    Spline BuildControlPoints() const;

    float rangeSemitones;
    bool smooth;
    Curve points;
};

}  // namespace sonavex
