#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// With a stored profile, a learned one, or else the preset's.
void DeHiss(Job& job);
/// With a stored profile or a learned one; from the input itself if nothing else is given.
void DeNoise(Job& job);

}  // namespace sonavex::host::recipes
