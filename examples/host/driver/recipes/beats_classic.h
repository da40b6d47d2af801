#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// Analyses the input, or takes a stored analysis, and prints the beat period and the beat times
/// for the period of interest. The analysis is what a run stores.
void FindClassicBeats(Job& job);

}  // namespace sonavex::host::recipes
