/*
 * Adds its cases to the shared list while static objects are constructed; those of one effect
 * carry variants that keep their names apart.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

// The rate-up input is made at 44.1 kHz and shortened to match: 480000 frames become 441000, still
// ten seconds.
const EffectCases kCases{
    {"silence", {}, 2000},
    {"noise", {"type=0"}, 2000, Music, "white"},
    {"noise", {"type=1"}, 2000, Music, "pink"},
    {"noise", {"type=2"}, 2000, Music, "walk"},
    {"fade", {"end=0"}, 2000},
    {"reverse", {}, 2000},
    {"pan-ramp", {"start=-1", "end=1"}, 2000},
    {"gain-ramp", {"start=0", "end=200"}, 2000},
    {"noise-gate", {"threshold=-26"}, 2000, NoisySpeech},
    {"chorus", {"preset=4"}, 400},
    {"phaser", {"preset=4"}, 400},
    {"flanger", {"preset=4"}, 400},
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
