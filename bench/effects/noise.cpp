/*
 * Registers noise removers on noisy speech; de-hiss and de-noise come twice, and a variant keeps
 * each second name apart.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"noise-reduction", {"strength=0.1"}, 150, NoisySpeech},
    {"de-hiss", {"preset=1"}, 150, NoisySpeech},
    {"de-hiss", {"learn=0:10"}, 150, NoisySpeech, "learn-and-remove"},
    {"de-noise", {"learn=0:1.5"}, 150, NoisySpeech},
    {"de-noise", {"learn=0:10"}, 150, NoisySpeech, "learn-and-remove"},
};

}  // namespace
}  // namespace sonavex::bench
