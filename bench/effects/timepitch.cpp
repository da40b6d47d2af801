#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

// The stretcher and the tailor aim at 0.9 of their bare libraries, which the toolkit's benchmarks
// run beside them.
const EffectCases kCases{
    {"pitch-shift", {"step=3"}, 200},
    {"time-stretch-v2", {"speed=0.8"}, 22},
    {"pitch-shift-v2", {"pitch=3"}, 8},
    {"tailor", {"tempo=1.25", "pitch=3"}, 260},
    {"pitch-bend", {"preset=3"}, 30},
    {"pitch-bend", {"curve=0:-1"}, 30, Music, "two-octaves-down"},
};

}  // namespace
}  // namespace sonavex::bench
