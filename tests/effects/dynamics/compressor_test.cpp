/*
 * Measures the compressor's settled levels, its attack and release, what outlives a format change
 * or a reset, and the limits on its settings. Two tests run the effect by name with text settings;
 * the other two drive an open instance through parameter indices. Expected values come from
 * decibel arithmetic, not from stored output.
 */
#include "sonavex/params/compressor.h"

#include <gmock/gmock.h>

#include <cmath>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::compressor;

/// A square wave at the top of the band, whose peak and RMS levels are one and steady.
Signal Steady(double levelDb, std::size_t frames) {
    Signal signal(frames, static_cast<float>(std::pow(10.0, levelDb / 20)));
    for (std::size_t i = 1; i < frames; i += 2) signal[i] *= -1.0f;
    return signal;
}

TEST(Compressor, SettlesOnItsLevelCurve) {
    // Above a threshold the excess is divided by the ratio: -12 dB is 8 over -20, and 8 / 4 = 2
    // gives -18. With both stages, -2 dB gets -30 + 20 / 2 = -20 at the limiter's threshold and 8
    // / 8 = 1 beyond it, so -19.
    const struct {
        std::vector<std::string> settings;
        double inDb, outDb;
    } cases[] = {
        {{}, -6, -6},
        {{"threshold=-20", "ratio=4"}, -12, -18},
        {{"threshold=-20", "ratio=4", "output-gain=3"}, -26, -23},
        {{"limiter-threshold=-12", "limiter-ratio=10"}, -2, -11},
        {{"limiter-threshold=-10", "limiter-ratio=8", "threshold=-30", "ratio=2"}, -2, -19},
        {{"expander-threshold=-20", "expander-ratio=3"}, -25, -35},
        {{"expander-threshold=-20", "expander-ratio=0"}, -30, -20},
        {{"expander-threshold=-20", "expander-ratio=3"}, -33, -33},  // under the floor
        {{"output-gain=30"}, -6, 0},                                 // clipped
    };
    for (const auto& row : cases) {
        const Sound out = Apply("compressor", Mono(Steady(row.inDb, Seconds(0.5))), row.settings);
        EXPECT_NEAR(RmsDb(Slice(out[0], Seconds(0.4))), row.outDb, 0.01)
            << testing::PrintToString(row.settings);
    }
}

TEST(Compressor, FollowsItsAttackAndReleaseOnEachChannelAlone) {
    const Signal quiet = Steady(-60, Seconds(1));
    const Signal burst = Concatenate(Steady(0, Seconds(0.2)), Slice(quiet, Seconds(0.2)));
    const Sound out = Apply("compressor", Stereo(quiet, burst),
                            {"limiter-threshold=-6", "limiter-ratio=2", "limiter-attack=20",
                             "limiter-release=900", "release=900"});
    // Exact equality shows that the loud second channel does not pull down the gain of the first.
    EXPECT_EQ(out[0], quiet);

    const auto gainAt = [&](double seconds) {
        return out[1][Seconds(seconds)] / burst[Seconds(seconds)];
    };
    // The limiter takes 3 of the 6 dB above its threshold. The distance to the final gain shrinks
    // by exp(-4.5 * t / time), so 10 ms into a 20 ms attack about 10.5 % of it is left.
    const double limited = std::pow(10.0, -3.0 / 20);
    EXPECT_NEAR((gainAt(0.01) - limited) / (1 - limited), std::exp(-4.5 * 10 / 20), 1e-3);
    EXPECT_NEAR((1 - gainAt(0.25 + 0.3)) / (1 - gainAt(0.25)), std::exp(-4.5 * 300 / 900), 1e-2);
}

TEST(Compressor, KeepsItsGainOverANewFormatButNotOverReset) {
    auto effect = Open(DSP_ID_COMPRESSOR, FloatFormat(kRate, 1));
    effect.Set<float>(kCompressorThreshold, -30);
    effect.Set<float>(kCompressorRatio, 30);
    Stream(effect, Mono(Steady(-6, Seconds(0.2))));
    const Sound probe = Mono({0.001f});
    effect.SetFormat(FloatFormat(44100, 1));
    // The stream settles at a gain of -23.2 dB, about 0.07. The probe lies 30 dB under the
    // threshold, so a gain that low must be left over from before the format change.
    EXPECT_LT(Stream(effect, probe)[0][0], 0.0001f);
    effect.Reset();
    EXPECT_EQ(Stream(effect, probe)[0], probe[0]);
}

TEST(Compressor, KeepsItsThresholdsInOrderAndRefusesValuesOutOfRange) {
    auto effect = Open(DSP_ID_COMPRESSOR, FloatFormat(kRate, 1));
    // The threshold just set wins and drags along those it would cross, which keeps limiter >=
    // compressor >= expander. TrySet tolerates the refusal of the last value, 1 dB, which must
    // move nothing.
    const auto thresholdsAfter = [&](Index index, float valueDb) {
        TrySet<float>(effect.Effect(), index, valueDb);
        return std::vector{effect.Get<float>(kLimiterThreshold),
                           effect.Get<float>(kCompressorThreshold),
                           effect.Get<float>(kExpanderThreshold)};
    };
    using testing::ElementsAre;
    EXPECT_THAT(thresholdsAfter(kLimiterThreshold, -20), ElementsAre(-20, -20, -120));
    EXPECT_THAT(thresholdsAfter(kCompressorThreshold, -10), ElementsAre(-10, -10, -120));
    EXPECT_THAT(thresholdsAfter(kExpanderThreshold, -5), ElementsAre(-5, -5, -5));
    EXPECT_THAT(thresholdsAfter(kCompressorThreshold, -30), ElementsAre(-5, -30, -30));
    EXPECT_THAT(thresholdsAfter(kExpanderThreshold, 1), ElementsAre(-5, -30, -30));

    EXPECT_EQ(TrySet<float>(effect.Effect(), kLimiterAttack, 500), S_OK);
    for (const float value : {500.1f, -0.1f, NAN})
        EXPECT_EQ(TrySet<float>(effect.Effect(), kLimiterAttack, value), E_INVALIDARG);
    EXPECT_EQ(effect.Get<float>(kLimiterAttack), 500);
}

}  // namespace
}  // namespace sonavex::test
