/*
 * Declares the recipes that change a voice or reshape its contour.
 */
#pragma once

#include "driver/job.h"

namespace sonavex::host::recipes {

void ChangeVoice(Job& job);
void ReshapeContour(Job& job);

}  // namespace sonavex::host::recipes
