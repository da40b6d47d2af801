#include "driver/recipes/repair.h"

#include <cmath>
#include <string>

#include "driver/param_text.h"
#include "driver/recipes/common.h"
#include "sonavex/params/de_clip.h"
#include "sonavex/params/de_hum.h"

namespace sonavex::host::recipes {
namespace {

/// The detector judges two seconds at a time, from 4924 samples at its own 2 kHz, and judges
/// nothing in a shorter recording.
constexpr double kShortestDetectionSeconds = 4924.0 / 2000.0;

std::string HumFound(uint32_t hertz, const Source& input) {
    if (hertz > 0) return "hum at " + FormatNumber(hertz) + " Hz\n";
    const double seconds =
        static_cast<double>(input.Frames()) / static_cast<double>(input.Format().nSamplesPerSec);
    if (seconds >= kShortestDetectionSeconds) return "no hum found\n";
    return "no hum found: finding it takes at least " + FormatNumber(kShortestDetectionSeconds) +
           " s of sound, and this has " + FormatNumber(std::floor(seconds * 100) / 100) + " s\n";
}

}  // namespace

void DeHum(Job& job) {
    using namespace params::de_hum;
    if (job.effect.Get<Mode>(kMode) == kDetect) {
        job.Analyse(job.input);
        job.effect.Reset();
        job.report << HumFound(job.effect.Get<uint32_t>(kFrequency), job.input);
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
