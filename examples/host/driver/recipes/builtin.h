#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

void ConvertFormat(Job& job);
/// As long as the input, unless the user gives a duration.
void Generate(Job& job);
/// Over the whole input, unless the user gives a length.
void Ramp(Job& job);
void Reverse(Job& job);
/// For an effect that takes no block shorter than its alignment.
void PassInWholeBlocks(Job& job);

}  // namespace sonavex::host::recipes
