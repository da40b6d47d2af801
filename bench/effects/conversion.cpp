/*
 * Registers three runs of convert, two that change the sample rate and one that changes the sample
 * width.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"convert", {"rate=44100"}, 500, Music, "rate-down"},
    {"convert",
     {"rate=48000"},
     500,
     [](std::size_t frames) { return test::Music(frames * 44100 / 48000, 44100); },
     "rate-up"},
    {"convert", {"bits=16"}, 2000, Music, "width"},
};

}  // namespace
}  // namespace sonavex::bench
