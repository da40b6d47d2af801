#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// With mode=1, first finds the hum's frequency and then removes the hum there.
void DeHum(Job& job);
void DeClickAr(Job& job);
/// First finds the clip level, unless a threshold is given.
void DeClip(Job& job);

}  // namespace sonavex::host::recipes
