#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// Streams the input, ends the stream and prints the times of the drum hits found.
void FindBeatsV2(Job& job);

}  // namespace sonavex::host::recipes
