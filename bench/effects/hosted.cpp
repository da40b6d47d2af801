/*
 * Registers cases that all run on ten seconds of the default music.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

// Where Music is spelled out, it is to reach the variant after it, which tells the two
// time-stretch cases apart.
const EffectCases kCases{
    {"equaliser", {"preset=8"}, 400},
    {"room-reverb", {"preset=4"}, 400},
    {"telephone-voice", {}, 400},
    {"radio-voice", {}, 400},
    {"time-stretch", {"speed=1.25"}, 300, Music, "keep-pitch"},
    {"time-stretch", {"keep-pitch=off", "speed=1.25"}, 300, Music, "resample"},
    {"voice-removal", {}, 2000},
    {"volume-leveler", {"amount=-1"}, 400},
    {"upmix", {"channels=6"}, 400},
    {"normalise", {}, 400},
    {"eq-echo", {"preset=2"}, 200},
    {"leveler", {}, 400},
};

}  // namespace
}  // namespace sonavex::bench
