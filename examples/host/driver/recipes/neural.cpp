/*
 * Passes the input through an effect, after learning a cutoff for one and checking the channel
 * count for the other.
 */
#include "driver/recipes/neural.h"

#include "driver/recipes/common.h"
#include "sonavex/params/spectral_recovery.h"

namespace sonavex::host::recipes {

void RecoverSpectrum(Job& job) {
    using namespace params::spectral_recovery;
    if (!job.Setting("cutoff") && !job.Setting("preset")) {
        Source& lesson = job.request.reference ? *job.request.reference : job.input;
        job.effect.SetFormat(lesson.Format());
        job.effect.Set<bool>(kLearn, true);
        job.Analyse(lesson);
        job.effect.Set<bool>(kLearn, false);
        // The lesson may have another rate or channel count, so the input's format must be back
        // before the pass.
        job.effect.SetFormat(job.input.Format());
        job.report << "cutoff " << job.effect.Get<int32_t>(kCutoff) << " Hz\n";
    }
    PassAndDrain(job);
}

void BalanceMusic(Job& job) {
    if (job.input.Format().nChannels > 2) throw Error("music-balance takes mono or stereo");
    PassAndDrain(job);
}

}  // namespace sonavex::host::recipes
