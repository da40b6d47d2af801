#include "sonavex/params/de_clip.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "effects/restoration/declip/declipper.h"
#include "effects/restoration/linear_prediction/gap_solver.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::de_clip;

Signal Clipped(Signal signal, float ceiling) {
    for (float& sample : signal) sample = std::clamp(sample, -ceiling, ceiling);
    return signal;
}

TEST(DeClip, FindsTheCeilingAndRebuildsThePeaks) {
    const Signal chord =
        Mix(Mix(Sine(262, 0.3, kRate), Sine(330, 0.3, kRate)), Sine(392, 0.3, kRate));
    const std::pair<Signal, double> cases[] = {{Scaled(Speech(Seconds(3)), 1.96), 4}, {chord, 20}};
    for (const auto& [clean, leastGainDb] : cases) {
        const Signal clipped = Clipped(clean, 0.7f);
        const Applied applied = RunRecipe("de-clip", Mono(clipped), {});
        EXPECT_THAT(applied.report, testing::StartsWith("clip level -3.098"));
        EXPECT_GT(SnrDb(Scaled(clean, 0.95), applied.sound[0]),
                  SnrDb(clean, clipped) + leastGainDb);
    }
}

TEST(DeClip, TakesTheLowestCeilingThatIsNearItsChannelsPeak) {
    const Signal tone = Sine(100, 1.0, 40000);
    const std::pair<Sound, float> cases[] = {
        {Stereo(Clipped(tone, 0.7f), Clipped(tone, 0.5f)), -6.0206f},
        {Stereo(Concatenate(Clipped(tone, 0.5f), tone), Signal(80000)), 0.0f},
        {Mono(Concatenate(Signal(40000, 0.5f), Signal(1))), -6.0206f},
        {Mono(Clipped(Scaled(tone, 4), 2.0f)), 6.0206f},
    };
    for (const auto& [in, thresholdDb] : cases) {
        auto effect = Open(DSP_ID_DECLIP, FloatFormat(kRate, in.channels.size()));
        EXPECT_EQ(Stream(effect, in).Frames(), 0);
        effect.Reset();
        EXPECT_NEAR(effect.Get<float>(kThreshold), thresholdDb, 1e-3);
        EXPECT_EQ(TrySet<float>(effect.Effect(), kThreshold, NAN), E_INVALIDARG);
    }
}

TEST(DeClip, OnlyScalesWhatItCannotRestore) {
    Signal spoiled = Clipped(Sine(1000, 1.0, 500), 0.5f);
    for (std::size_t i = 0; i < spoiled.size(); i += 48) spoiled[i] = NAN;  // no estimate converges
    for (const uint32_t rate : {kRate, 12345u}) {
        for (const char* setting : {"threshold=0", "threshold=-40"}) {
            const Signal in = WhiteNoise(0.1, 5001);
            EXPECT_THAT(Apply("de-clip", Mono(in, rate), {setting})[0],
                        testing::Pointwise(testing::FloatNear(1e-6), Scaled(in, 0.95)))
                << setting;
        }
        // A host's NaN reaches the restorer as 0, so it is handed one directly.
        declip::CDeclipper restorer(rate);
        restorer.SetThresholdDb(-6.02f);
        SampleQueue out;
        restorer.Process(spoiled, out);
        restorer.Flush(out);
        EXPECT_THAT(out.View(), testing::Pointwise(testing::NanSensitiveFloatNear(1e-6),
                                                   Scaled(spoiled, 0.95)));
    }
}

TEST(DeClip, KeepsRestoredPeaksBelowFullScale) {
    const Signal clean = Sine(440, 1.02, 10000);
    const Sound out = Apply("de-clip", Mono(Clipped(clean, 1.0f)));
    EXPECT_GT(SiSdrDb(clean, out[0]), 35);
    EXPECT_NEAR(Peak(out[0]), 0.94, 0.0101);
}

TEST(DeClip, ReleasesWholeHopsUntilItIsFlushed) {
    auto effect = Open(DSP_ID_DECLIP, FloatFormat(44100, 1));
    effect.Set<Mode>(kMode, kRestore);
    const auto send = [&](std::size_t frames, std::size_t room) {
        return ProcessOnce(effect.Effect(), Mono(Signal(frames)), room).sound.Frames();
    };
    EXPECT_EQ(send(2048, 4608), 512);
    EXPECT_EQ(send(2048, 2000), 2000);
    effect.Set<bool>(kFlush, true);
    EXPECT_EQ(send(1, 4608), 48 + 1536 + 1);
    EXPECT_EQ(send(0, 4608), 0);
}

TEST(GapSolver, SolvesInFloatAndRefusesAnIndefiniteMatrix) {
    Signal byLag(40);
    for (std::size_t k = 0; k < byLag.size(); ++k) byLag[k] = 40.0f - k;
    std::vector<int32_t> positions;
    for (int32_t t = 0; t < 400; ++t)
        if (t % 7 < 3 && t % 170 < 120) positions.push_back(t);
    const Signal solution = WhiteNoise(1.0, positions.size());
    Signal values(positions.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j)
            values[i] += std::max(40 - std::abs(positions[i] - positions[j]), 0) * solution[j];
    }
    GapSolver<float> solver;
    ASSERT_TRUE(solver.Solve(positions, byLag, values));
    EXPECT_LT(MaxDifference(values, solution), 1e-3);
    EXPECT_FALSE(solver.Solve(positions, Signal{1.0f, 2.0f}, values));
}

}  // namespace
}  // namespace sonavex::test
