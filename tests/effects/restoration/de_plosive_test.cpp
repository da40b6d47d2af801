/*
 * Measures how far a synthetic pop is lowered and whether everything around it survives. The main
 * signal is a steady tone and a faint hum with a short, loud burst at the hum's own frequency, so
 * level alone tells the pop from the hum. Further tests cover the end of a stream, the presets and
 * two alternative engines that are called directly.
 */
#include "sonavex/params/de_plosive.h"

#include <gmock/gmock.h>

#include "effects/restoration/deplosive/de_plosive_variants.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::de_plosive;

constexpr std::size_t kPopStart = 24000;
constexpr std::size_t kPopFrames = 4800;

/// A quiet hum and a tone, with a pop at 50 Hz that is 44 dB above the hum.
Signal Popping() {
    const Signal pop = Concatenate(Signal(kPopStart), Sine(50, 0.5, kPopFrames));
    return Mix(Mix(Sine(1000, 0.1, kRate), Sine(50, 0.003, kRate)), pop);
}

// The untouched signal is built anew as the reference. It is cut at the same position, so an
// output that came out delayed would give a wrong figure.
double PopChangeDb(SignalView out) {
    return ToneLevelDb(Slice(out, kPopStart, kPopFrames), 50) -
           ToneLevelDb(Slice(Popping(), kPopStart, kPopFrames), 50);
}

TEST(DePlosive, LowersAPopByItsStrengthAndLeavesTheRest) {
    const Sound in = Mono(Popping());
    const Sound out = Apply("de-plosive", in);
    EXPECT_NEAR(PopChangeDb(out[0]), -23.1, 0.5);
    // The difference from the input must be almost empty above 500 Hz. The first 1024 frames are
    // skipped because the output fades in there.
    EXPECT_LT(BandLevelDb(Slice(Mix(out[0], in[0], -1), 1024), 500, 24000), -75);
    // The pop ends at frame 28800. From 36000 on the effect must have let go completely.
    EXPECT_LT(MaxDifference(Slice(out[0], 36000), Slice(in[0], 36000)), 1e-6);

    EXPECT_NEAR(PopChangeDb(Apply("de-plosive", in, {"strength=25"})[0]), -5.4, 0.2);
    EXPECT_NEAR(PopChangeDb(Apply("de-plosive", in, {"sensitivity=0"})[0]), 0, 0.001);
}

TEST(DePlosive, RecoversAfterDigitalSilence) {
    const Signal bass = Sine(50, 0.003, kRate);
    // After pure zeros any sound is a huge jump. The quiet bass behind the pop must still return
    // to its full 0.003 rather than stay lowered.
    const Signal in = Concatenate(Concatenate(Signal(kRate / 2), Sine(50, 0.5, 4800)), bass);
    const Sound out = Apply("de-plosive", Mono(in));
    EXPECT_NEAR(ToneAmplitude(Slice(out[0], kRate), 50), 0.003, 1e-5);
}

TEST(DePlosive, EndsAStreamWholeAndOnlyOnce) {
    const Sound in = Stereo(WhiteNoise(0.1, 5000, 1), WhiteNoise(0.1, 5000, 2));
    auto effect = Open(DSP_ID_DEPLOSIVE, FloatFormat(kRate, 2));
    // With no strength the effect passes audio through, so the output can be compared with the
    // input.
    effect.Set<int32_t>(kStrength, 0);
    effect.Set<bool>(kLastBlock, true);
    // There is room for 3000 of the 5000 frames, and draining has to bring the rest. Running the
    // input again must give the same result, with nothing left over from the first stream.
    const Sound first = ProcessOnce(effect.Effect(), in, 3000).sound;
    const Signal whole = Concatenate(first[1], Drain(effect)[1]);
    EXPECT_LT(MaxDifference(Slice(whole, 1024), Slice(in[1], 1024)), 1e-6);
    EXPECT_EQ(ProcessOnce(effect.Effect(), in, 5000).sound[1], whole);
}

TEST(DePlosive, EditsMakeTheCustomPreset) {
    auto effect = Open(DSP_ID_DEPLOSIVE, FloatFormat(kRate, 1));
    const auto settings = [&] {
        return std::vector{effect.Get<int32_t>(kPreset), effect.Get<int32_t>(kCutoff),
                           effect.Get<int32_t>(kSensitivity), effect.Get<int32_t>(kStrength)};
    };
    effect.Set<int32_t>(kPreset, 2);
    // A new strength keeps preset 2, whereas a new cutoff turns it into the custom preset. The 900
    // is clamped to 500.
    effect.Set<int32_t>(kStrength, 35);
    EXPECT_THAT(settings(), testing::ElementsAre(2, 120, 70, 35));
    effect.Set<int32_t>(kCutoff, 900);
    EXPECT_THAT(settings(), testing::ElementsAre(kCustomPreset, 500, 70, 35));
}

TEST(DePlosiveVariants, LookAheadBridgesThePop) {
    deplosive::DePlosiveLookAhead engine(kRate);
    engine.SetCutoff(200);
    engine.SetSensitivity(50);
    SampleQueue out;
    engine.Process(Popping(), out);
    engine.Flush(out);
    // The look-ahead delays the output, so only after the flush do as many frames come out as went
    // in.
    EXPECT_EQ(out.Size(), kRate);
    EXPECT_LT(PopChangeDb(out.View()), -35);
}

TEST(DePlosiveVariants, MovingAveragePullsBinsTowardsTheirMean) {
    deplosive::DePlosiveMovAvgBin engine(kRate);
    engine.SetCutoff(200);
    // Thirty equal frames give every bin a mean of 2.
    for (int frame = 0; frame < 30; ++frame) engine.RememberAndDetect(Signal(deplosive::kBins, 2));
    // Strength 25 moves a bin half way from 10 to the mean, to 6, and 50 brings it to the mean of
    // 2. At 100 it falls to a quarter of the mean, 0.5. Bin 10 lies outside the treated range and
    // keeps its value.
    for (const auto& [strength, expected] : {std::pair{25, 6.0f}, {50, 2.0f}, {100, 0.5f}}) {
        Signal magnitudes(deplosive::kBins, 10.0f);
        engine.SetStrength(strength);
        engine.AttenuateFrame(magnitudes);
        EXPECT_EQ(magnitudes[9], expected);
        EXPECT_EQ(magnitudes[10], 10.0f);
    }
}

}  // namespace
}  // namespace sonavex::test
