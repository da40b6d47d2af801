/*
 * Declares the recipes that change speed and bend pitch.
 */
#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

void Tailor(Job& job);
void BendPitch(Job& job);

}  // namespace sonavex::host::recipes
