/*
 * Streams the input through the voice changer or, once its curve is applied, the contour effect.
 */
#include "driver/recipes/voice.h"

#include "driver/recipes/common.h"
#include "driver/recipes/curve_option.h"
#include "sonavex/params/dialog_contour.h"
#include "sonavex/params/voice_changer.h"

namespace sonavex::host::recipes {

void ChangeVoice(Job& job) {
    PassWithLastBlock<params::voice_changer::kIsLastProcess>(job);
}

void ReshapeContour(Job& job) {
    using namespace params::dialog_contour;
    ApplyCurveOption(job, kPoints);
    // An empty input has no frames to select.
    if (job.input.Frames() > 0) job.effect.Set<params::Selection>(kSelection, WholeInput(job));
    PassAndDrain(job);
}

}  // namespace sonavex::host::recipes
