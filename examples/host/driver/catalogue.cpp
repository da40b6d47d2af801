#include "driver/catalogue.h"

#include <string>

#include "driver/recipes/builtin.h"
#include "driver/recipes/common.h"
#include "driver/recipes/timepitch.h"

namespace sonavex::host {
namespace {

using namespace recipes;

// clang-format off
constexpr EffectEntry kEffects[] = {
    // Built in
    {DSP_ID_FORMAT_CONVERSION, "convert", "Changes sample width, channel count and rate",
     ".output-format", ConvertFormat, "rate=HZ channels=1..8 bits=8|16|24|32|float",
     Layout::kInterleaved, Samples::kFilesOwn},

    // Served by companion modules

    // Noise reduction

    // Repair

    // Model-based

    // Time and pitch
    {DSP_ID_PITCH_SHIFT, "pitch-shift", "Shifts the pitch by whole semitones, cheaply",
     "step", OnePass, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_PITCH_SHIFT_V2, "pitch-shift-v2", "Shifts the pitch finely and keeps the attacks",
     "pitch transient-preservation", PassAndDrain},
    {DSP_ID_TIME_STRETCH_V2, "time-stretch-v2", "Changes the speed, with or without the pitch",
     "mono speed keep-pitch", PassAndDrain},
    {DSP_ID_AUDIO_TAILOR, "tailor", "Changes tempo, playback rate and pitch independently",
     ".flush pitch tempo rate", Tailor, {}, Layout::kInterleaved},
    {DSP_ID_PITCH_BEND, "pitch-bend", "Bends pitch and speed along a curve, like a tape",
     ".selection .feed-range .points .preset range .output-length .curve-view smooth", BendPitch,
     "preset=0..5 curve=X:Y,X:Y,..."},

    // Voice

    // Dynamics, equalisation and space
    {DSP_ID_VOLUME_BOOST, "volume-boost", "Raises the level and clips at full scale",
     "boost", OnePass},

    // Music analysis
};
// clang-format on

}  // namespace

std::span<const EffectEntry> Catalogue() {
    return kEffects;
}

const EffectEntry& FindEffect(std::string_view nameOrId) {
    for (const EffectEntry& entry : kEffects) {
        if (entry.name == nameOrId || std::to_string(entry.id) == nameOrId) return entry;
    }
    throw Error("there is no effect '" + std::string(nameOrId) + "'; 'list' names them");
}

}  // namespace sonavex::host
