#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// Analyses the song, or loads a stored analysis, prints the plan for the target length and writes
/// the song cut to it. Without a plan the song is written as it is.
void RemixToLength(Job& job);

}  // namespace sonavex::host::recipes
