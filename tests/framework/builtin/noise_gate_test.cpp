/*
 * Plays constant levels through the gate and compares the result with a gain curve built beside
 * the input. The other tests open the effect directly, to see which blocks and formats it refuses
 * and how a preset gives way to single settings. Refused calls are checked through their result or
 * by reading the parameter back.
 */
#include "sonavex/params/noise_gate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::noise_gate;

TEST(NoiseGate, OpensHoldsAndClosesWithHysteresis) {
    constexpr float kBetween = 0.085f, kLoud = 0.5f, kQuiet = 0.01f;
    Signal in, expected;
    const auto stretch = [&](float level, std::size_t frames, auto gainAt) {
        for (std::size_t i = 0; i < frames; ++i) {
            in.push_back(level);
            expected.push_back(level * static_cast<float>(gainAt(static_cast<double>(i))));
        }
    };
    // The level 0.085 is too low to open the gate, yet two stretches later it keeps the opened
    // gate open.
    stretch(kBetween, 960, [](double) { return 0.0; });
    // The attack follows a square root: at frame 600 the gain is sqrt(600 / 2400) = 0.5, and from
    // 2400 it is 1.
    stretch(kLoud, 4800, [](double i) { return std::min(1.0, std::sqrt(i / 2400)); });
    stretch(kBetween, 9600, [](double) { return 1.0; });
    stretch(kQuiet, 4800, [](double) { return 1.0; });
    // After 4800 quiet frames of hold the gate closes: at frame 1800 the gain is 1 - 0.5 = 0.5,
    // from 7200 it is 0.
    stretch(kQuiet, 9700, [](double i) { return std::max(0.0, 1.0 - std::sqrt(i / 7200)); });
    EXPECT_LT(MaxDifference(Apply("noise-gate", Stereo(Signal(in.size()), in))[1], expected), 1e-6);
}

TEST(NoiseGate, RefusesLessThanOneBlockPartialFramesAndIntegerSamples) {
    auto effect = Open(DSP_ID_NOISE_GATE, FloatFormat(44100, 1));
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono(Signal(440)), 440).result, E_INVALIDARG);
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono(Signal(442)), 442).sound.Frames(), 442u);

    std::vector<uint8_t> samples(2000);
    uint8_t* const plane = samples.data();
    int32_t room = 2000;
    // 1999 bytes are long enough for a block but end inside a 4-byte sample.
    EXPECT_EQ(effect.Effect().ProcessPlanar(&plane, 1999, &plane, &room), E_INVALIDARG);
    EXPECT_EQ(TryFormat(effect.Effect(), PcmFormat(kRate, 1, 16)), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(NoiseGate, APresetLastsUntilASettingIsTaken) {
    auto effect = Open(DSP_ID_NOISE_GATE, FloatFormat(kRate, 1));
    effect.Set<uint32_t>(kPreset, 4);
    effect.Set<uint32_t>(kPreset, 5);
    // Neither preset 5 nor a NAN threshold is taken, so preset 4 still stands; the attack is taken
    // and clears it to 0.
    effect.Set<float>(kThreshold, NAN);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 4u);
    effect.Set<uint32_t>(kAttack, 7);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 0u);
    EXPECT_EQ(effect.Get<float>(kThreshold), -6.0f);
}

}  // namespace
}  // namespace sonavex::test
