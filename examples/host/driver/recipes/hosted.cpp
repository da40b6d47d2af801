/*
 * Prepares four effects for a pass over the input. Three recipes analyse the input first, switch
 * the effect to its apply pass and then send the input again. The upmix has nothing to learn, but
 * must fix its channel count and the expected output format before its pass.
 */
#include "driver/recipes/hosted.h"

#include <algorithm>
#include <cmath>

#include "driver/param_text.h"
#include "driver/recipes/common.h"
#include "sonavex/params/leveler.h"
#include "sonavex/params/loudness_normalisation.h"
#include "sonavex/params/upmix.h"
#include "sonavex/params/volume_leveler.h"

namespace sonavex::host::recipes {

void Upmix(Job& job) {
    using namespace params::upmix;
    const auto channels = static_cast<uint32_t>(job.Number("channels").value_or(6));
    Check(job.effect.Effect().SetParam(kChannels, &channels),
          "the input must have 1, 2 or 6 channels");
    job.ApplySettings();  // a mode belongs to the channels that were chosen before it

    AudioFormat output = job.input.Format();
    output.nChannels = static_cast<uint16_t>(channels);
    // The fields that follow from the channel count are still those of the input until this call.
    UpdateDerivedFields(output);
    job.effect.ExpectOutput(output);
    OnePass(job);
}

void LevelVolume(Job& job) {
    using namespace params::volume_leveler;
    job.Analyse(job.input);
    job.effect.Reset();
    job.effect.Set<uint32_t>(kPass, kApply);
    // The room must exceed the block by an 80 ms step, which the advertised room does for any
    // block under a step.
    const std::size_t longest = job.input.Format().nSamplesPerSec / 13;
    const std::size_t asked = job.request.blockFrames;
    // At 48000 Hz the longest block is 3692 frames, about 77 ms, so a request for 4096 is cut to
    // 3692 and a request of 0 takes 3692 as well.
    job.effect.SetBlockFrames(asked > 0 ? std::min(asked, longest) : longest);
    OnePass(job);
}

void NormaliseLoudness(Job& job) {
    using namespace params::loudness_normalisation;
    job.Analyse(job.input);
    job.effect.Set<int32_t>(kClip, 0);

    float gain = 1.0f;
    Values values{1, &gain};
    job.effect.GetRecord(kValues, &values);
    // Rounds to hundredths of a decibel: a gain of 0.5 gives -602 and prints as -6.02 dB.
    job.report << "gain: " << FormatNumber(std::round(2000 * std::log10(gain)) / 100.0) << " dB\n";

    job.effect.Set<uint32_t>(kPass, kApply);
    job.effect.Set<int32_t>(kClip, 0);
    OnePass(job);
}

void LevelLoudness(Job& job) {
    using namespace params::leveler;
    job.Analyse(job.input);
    job.effect.Set<uint32_t>(kPass, kApply);
    OnePass(job);
}

}  // namespace sonavex::host::recipes
