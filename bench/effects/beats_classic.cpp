#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"beats", {}, 400},  // onsets while streaming, then the tracking in Reset
    // The tempo induction looks at every pair of onsets within 1.2 s, and so grows with the song.
    {"beats", {}, 400, Music, "five-minutes", {}, 300.0},
};

}  // namespace
}  // namespace sonavex::bench
