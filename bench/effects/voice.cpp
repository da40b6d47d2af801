/*
 * Registers voice cases on noisy speech; the peer table finds them by effect and variant, so a
 * renamed case loses its peer.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

const EffectCases kCases{
    {"voice-changer",
     {"semitone-shift=1", "step=3", "fine-pitch=1", "semitones=-4", "formant=0.8", "robot=1"},
     15,
     NoisySpeech,
     "all-stages"},
    {"voice-changer", {"fine-pitch=1", "semitones=5.6"}, 15, NoisySpeech, "fine-pitch"},
    {"dialog-contour", {"preset=4", "offset=2"}, 15, NoisySpeech},
};

}  // namespace
}  // namespace sonavex::bench
