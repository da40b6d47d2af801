#pragma once

#include <cstdint>

#include "driver/job.h"
#include "sonavex/params/curve.h"

/// The options of the effects that follow a curve.
namespace sonavex::host::recipes {

/// Sets the points of the option curve=X:Y,X:Y,... as parameter `pointsIndex`, if it was given.
void ApplyCurveOption(Job& job, uint32_t pointsIndex);

/// All of the input, from its start. The effects refuse it for an empty input.
params::Selection WholeInput(const Job& job);

}  // namespace sonavex::host::recipes
