/*
 * Registers cases on noisy speech, and music-balance on thirty seconds of music, with named fields
 * that leave its input at the default.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"denoise-general", {}, 100, NoisySpeech},
    {"de-wind", {}, 100, NoisySpeech},
    {"de-reverb", {}, 60, NoisySpeech},
    {"spectral-recovery", {"cutoff=7000"}, 100, NoisySpeech},
    {.effect = "music-balance", .settings = {"vocals=-30"}, .target = 50, .seconds = 30},
};

}  // namespace
}  // namespace sonavex::bench
