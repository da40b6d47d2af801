#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

void ConvertFormat(Job& job);

}  // namespace sonavex::host::recipes
