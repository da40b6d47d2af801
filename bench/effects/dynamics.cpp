#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"volume-boost", {"boost=6"}, 5000},
};

}  // namespace
}  // namespace sonavex::bench
