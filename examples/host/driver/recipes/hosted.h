/*
 * Declares the upmix recipe and three that analyse before they apply.
 */
#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

void Upmix(Job& job);
void LevelVolume(Job& job);
void NormaliseLoudness(Job& job);
void LevelLoudness(Job& job);

}  // namespace sonavex::host::recipes
