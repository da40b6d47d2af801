#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

/// Learns the cutoff from the reference or the input, unless the user has chosen one.
void RecoverSpectrum(Job& job);

/// Refuses more than two channels, whose planes the effect would leave unwritten.
void BalanceMusic(Job& job);

}  // namespace sonavex::host::recipes
