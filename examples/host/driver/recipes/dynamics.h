#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// Learns a room from the reference, or else from the input's first second, and then fills or
/// generates. With mode=1 it only learns.
void MatchAmbience(Job& job);
/// Learns the spectra of the reference and of the input, and then filters the input.
void MatchEqualisation(Job& job);
/// Prints the stretches in which the input is loud.
void FindDuckingSegments(Job& job);

}  // namespace sonavex::host::recipes
