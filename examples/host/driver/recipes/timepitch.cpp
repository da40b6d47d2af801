#include "driver/recipes/timepitch.h"

#include <cmath>

#include "driver/recipes/common.h"
#include "driver/recipes/curve_option.h"
#include "sonavex/params/audio_tailor.h"
#include "sonavex/params/pitch_bend.h"

namespace sonavex::host::recipes {

void Tailor(Job& job) {
    // Below a third of the speed a block gives more than the advertised room, and would pile up.
    job.effect.OnProgress([&job](double share) {
        job.effect.Drain(job.output);
        if (job.request.onProgress) job.request.onProgress(share);
    });
    PassWithLastBlock<params::audio_tailor::kFlush>(job);
}

void BendPitch(Job& job) {
    using namespace params::pitch_bend;
    // An option, because the effect advertises only its first three presets.
    if (const auto preset = job.Number("preset")) {
        if (*preset < 0 || *preset > double{kLift} || *preset != std::trunc(*preset))
            throw Error("preset must be a whole number from 0 to 5");
        job.effect.Set<uint32_t>(kPreset, static_cast<uint32_t>(*preset));
        job.ApplySettings();  // the user's range and smoothing go before the preset's
    }
    ApplyCurveOption(job, kPoints);
    if (job.input.Frames() == 0) return;

    job.effect.Set<params::Selection>(kSelection, WholeInput(job));
    const auto feed = job.effect.Get<params::FeedRange>(kFeedRange);
    job.effect.Stream(job.input, job.output, {feed.start, feed.length});
    job.effect.Drain(job.output);
}

}  // namespace sonavex::host::recipes
