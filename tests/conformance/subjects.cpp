/*
 * Supplies the table of effects that the conformance tests run over, and a musical test signal.
 * Each row pairs an effect's name with its settings and the promises made about its output. The
 * same table backs Subjects() and the EveryEffect instantiation, so a new row joins both. Rows
 * without field names fill Subject in declaration order, so reordering its members would change
 * what they mean.
 */
#include "tests/conformance/subjects.h"

#include <algorithm>
#include <cmath>

namespace sonavex::test {
namespace {

[[maybe_unused]] constexpr double kFollowsBlocks = INFINITY;
// A 16-bit step is 1/32768, about 3.05e-5, which already exceeds the default blockTolerance of
// 1e-5. The extra hundredth leaves room for rounding at one step, while two steps still exceed the
// bound.
constexpr double kOneStep = 1.01 / 32768;

// clang-format off
const Subject kSubjects[] = {
    // Built in
    {"silence"},
    {.name = "noise", .settings = {"type=1"}, .isRepeatable = false},
    {.name = "fade", .settings = {"end=20"}, .blockTolerance = kOneStep},
    {"reverse"},
    {"pan-ramp", {"start=-1", "end=0.5"}},
    {"gain-ramp", {"start=20"}},
    {"convert", {"channels=2"}},
    {"noise-gate", {"preset=1"}},
    {"chorus", {"preset=4"}},
    {"phaser", {"preset=2"}},
    {"flanger", {"preset=4"}},

    // Served by companion modules
    {.name = "equaliser", .settings = {"preset=8"}, .needs = {"KvAudFx.ax"}},
    {.name = "room-reverb", .settings = {"preset=1"}, .needs = {"KvAudFx.ax"}},
    {.name = "telephone-voice", .needs = {"KvAudFx.ax"}},
    {.name = "radio-voice", .needs = {"KvAudFx.ax"}},
    {.name = "time-stretch", .settings = {"speed=0.5"}, .lengthRatio = 2.0, .needs = {"kvauts.ax"}},
    {.name = "voice-removal", .needs = {"KvAudFx.ax"}},
    {.name = "volume-leveler", .settings = {"amount=-1"}, .needs = {"kvvb.ax"}},
    {.name = "upmix", .settings = {"channels=8"}, .needs = {"KvAudFx.ax"}},
    {.name = "normalise", .needs = {"kvvb.ax", "KvAuNorm.dll"}},
    {.name = "eq-echo", .settings = {"preset=1"}, .needs = {"KvAudFx.ax"}},
    {.name = "leveler", .needs = {"kvvb.ax", "leveler.dll"}},

    // Noise reduction
    {"noise-reduction", {"strength=0.1"}},
    {"de-hiss", {"learn=0:0.5", "floor-offset=-20"}},
    {"de-noise", {"learn=0:0.5"}},

    // Repair
    {"de-click", {"sensitivity=50"}, 1.0, 0.0, kFollowsBlocks},  // analyses each block as it comes
    {"de-hum", {"frequency=50"}},
    {"de-clip"},
    {"de-plosive"},
    {"de-click-ar"},

    // Model-based
    {.name = "de-wind", .needs = {"KvSonavexEx.dll"}},
    {.name = "music-balance", .settings = {"vocals=-6"}, .needs = {"KvSonavexEx.dll"}},
    {.name = "de-reverb", .needs = {"KvSonavexEx.dll"}},
    {.name = "denoise-general", .needs = {"KvSonavexEx.dll"}},
    {.name = "spectral-recovery", .needs = {"KvSonavexEx.dll"}},

    // Time and pitch
    {"pitch-shift", {"step=3"}, 1.0, 0.0, kFollowsBlocks},
    {"pitch-shift-v2", {"pitch=2.5"}},
    {"time-stretch-v2", {"speed=2"}, 0.5, 0.0001},
    {"tailor", {"tempo=2", "pitch=3"}, 0.5, 0.0001},
    {"pitch-bend", {"curve=0:1", "range=12"}, 0.5, 0.0001},

    // Voice
    {"voice-changer", {"fine-pitch=1", "semitones=-4", "formant=0.8", "robot=1"}},
    {"dialog-contour", {"offset=2", "formant-follow=1"}},

    // Dynamics, equalisation and space
    {"volume-boost", {"boost=3"}},
    {"delay", {"time=40"}},
    {"compressor", {"threshold=-30", "ratio=4"}},
    {"stereo-expander", {"width=200", "pan=30"}},
    {"ambience-match"},
    {"ducking", {"sensitivity=40"}, 0.0},
    {"reverb"},
    {"eq-match"},

    // Music analysis
    {"remix"},
    {"beats", {}, 0.0},
    {"beats-v2", {}, 0.0},
};
// clang-format on

std::string TestName(const testing::TestParamInfo<Subject>& info) {
    std::string name = info.param.name;
    // GoogleTest takes only letters, digits and underscores here, and names must be unique:
    // de-click-ar becomes de_click_ar.
    std::ranges::replace(name, '-', '_');
    return name;
}

}  // namespace

// The array holds strings and is filled during static initialisation, so static initialisers in
// other source files must not rely on it.
std::span<const Subject> Subjects() {
    return kSubjects;
}

Sound Programme(double seconds, uint32_t rate, std::size_t channels) {
    const Sound music = Music(Seconds(seconds, rate), rate);
    Sound sound{rate};
    for (std::size_t c = 0; c < channels; ++c) {
        // Channel 2 has the same music as channel 0, so only the noise made with its own index
        // tells them apart.
        sound.channels.push_back(
            Mix(music[c % 2], WhiteNoise(0.01, music.Frames(), static_cast<uint32_t>(c))));
    }
    return sound;
}

// With the empty prefix, a test's name starts at EveryEffect and ends in the effect, as in
// "/de_hum".
INSTANTIATE_TEST_SUITE_P(, EveryEffect, testing::ValuesIn(kSubjects), TestName);

}  // namespace sonavex::test
