/*
 * Registers beats-v2 on ten seconds of music, aiming at 300 times real time.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"beats-v2", {}, 300},
};

}  // namespace
}  // namespace sonavex::bench
