#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

// Five minutes: the analysis grows with the square of the song's length.
const EffectCases kCases{
    {.effect = "remix", .settings = {"target-length=120"}, .target = 25, .seconds = 300},
};

}  // namespace
}  // namespace sonavex::bench
