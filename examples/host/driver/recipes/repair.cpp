#include "driver/recipes/repair.h"

#include "driver/param_text.h"
#include "driver/recipes/common.h"
#include "sonavex/params/de_clip.h"
#include "sonavex/params/de_hum.h"

namespace sonavex::host::recipes {

void DeHum(Job& job) {
    using namespace params::de_hum;
    if (job.effect.Get<Mode>(kMode) == kDetect) {
        job.Analyse(job.input);
        job.effect.Reset();
        const auto hertz = job.effect.Get<uint32_t>(kFrequency);
        job.report << (hertz > 0 ? "hum at " + FormatNumber(hertz) + " Hz\n" : "no hum found\n");
        job.effect.Set<Mode>(kMode, kRemove);
    }
    OnePass(job);
}

void DeClickAr(Job& job) {
    constexpr int kWarmUpHops = 6;
    OnePass(job);
    // After a short stream, the first empty blocks only complete the warm-up and give nothing.
    for (int hop = 0; hop < kWarmUpHops; ++hop) job.effect.Process({}, job.output);
    job.effect.Drain(job.output);
}

void DeClip(Job& job) {
    using namespace params::de_clip;
    if (!job.Setting("threshold")) {
        job.Analyse(job.input);
        job.effect.Reset();
        job.report << "clip level " << FormatNumber(job.effect.Get<float>(kThreshold)) << " dB\n";
    }
    job.effect.Set<Mode>(kMode, kRestore);
    job.effect.Reset();
    PassWithLastBlock<kFlush>(job);
}

}  // namespace sonavex::host::recipes
