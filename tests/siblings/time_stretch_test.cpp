#include "sonavex/params/time_stretch.h"

#include <numbers>

#include "tests/siblings/support.h"

namespace sonavex::test {
namespace {

using namespace params::time_stretch;

TEST(HostedTimeStretch, KeepsThePitchAndGivesTheExactLength) {
    const struct {
        uint32_t rate;
        std::size_t channels;
        uint32_t bits;
        double speed;
    } cases[] = {{48000, 2, kFloatSamples, 0.5},
                 {44100, 1, 16, 1.25},
                 {8000, 7, 8, 1.0},
                 {22050, 2, 32, 0.75},
                 {192000, 1, 24, 2.0}};
    for (const auto& c : cases) {
        const Sound in{c.rate, std::vector(c.channels, Sine(440, 0.5, c.rate, c.rate))};
        const Sound out = ApplyAt(c.bits, "time-stretch", in, {"speed=" + std::to_string(c.speed)});
        EXPECT_EQ(out.Frames(), static_cast<std::size_t>(c.rate / c.speed));
        const SignalView steady = Slice(out.channels.back(), 0, out.Frames() * 3 / 4);
        EXPECT_NEAR(DominantFrequency(steady, 100, 2000, c.rate), 440, 1.0) << c.rate;
        EXPECT_NEAR(GainDb(in[0], steady), 0.0, 0.2) << c.rate;
    }
}

TEST(HostedTimeStretch, QueuesWhatDoesNotFitAndStartsAfreshAfterTheEnd) {
    const Sound in = Music(Seconds(0.5));
    const Sound whole = Apply("time-stretch", in, {"speed=0.5"});
    auto effect = Open(DSP_ID_TIME_STRETCH, FloatFormat(kRate, 2));
    effect.Set<float>(kSpeedRatio, 0.5f);
    ProcessOnce(effect.Effect(), in, 10);
    effect.Reset();
    for (int stream = 0; stream < 2; ++stream) {
        const Sound start = ProcessOnce(effect.Effect(), in, 10).sound;
        EXPECT_EQ(start.Frames(), 10u);
        EXPECT_EQ(Concatenate(start[1], Drain(effect)[1]), whole[1]);
    }
}

TEST(HostedTimeStretch, ChangingTheSpeedInMidStreamDoesNotClick) {
    const Signal tone = Sine(440, 0.5, Seconds(1.0));
    auto effect = Open(DSP_ID_TIME_STRETCH, FloatFormat(kRate, 1));
    Signal out;
    for (std::size_t k = 0; k < 10; ++k) {
        effect.Set<float>(kSpeedRatio, k % 2 == 0 ? 0.8f : 1.6f);
        const SignalView part = Slice(tone, k * 4800, 4800);
        out = Concatenate(out, Stream(effect, Mono({part.begin(), part.end()}))[0]);
    }
    EXPECT_EQ(out.size() + Drain(effect).Frames(), 5 * 6000u + 5 * 3000u);
    const double steepestOfTone = 0.5 * 2 * std::numbers::pi * 440 / kRate;
    EXPECT_LT(Peak(Mix(Slice(out, 1), out, -1.0)), 1.1 * steepestOfTone);
}

TEST(HostedTimeStretch, WithoutPitchKeepingItResamplesInEveryFormat) {
    auto effect = Open(DSP_ID_TIME_STRETCH, FloatFormat(44100, 2));
    effect.Set<bool>(kKeepPitch, false);
    for (const float speed : {0.1f, 0.777f, 3.0f, 10.0f}) {
        effect.Set<float>(kSpeedRatio, speed);
        effect.SetFormat(PcmFormat(kRate, 1, 16));
        const Sound out = Stream(effect, Mono(Sine(1000, 0.5, Seconds(0.4))));
        EXPECT_NEAR(static_cast<double>(out.Frames() + Drain(effect).Frames()),
                    Seconds(0.4) / speed, 4);
        EXPECT_NEAR(DominantFrequency(out[0], 50, 20000) / speed, 1000, 1.0);
    }
    effect.SetFormat(FloatFormat(kRate, 1));
    EXPECT_EQ(ProcessOnce(effect.Effect(), Noise(1, 1000), 50).result, E_INVALIDARG);
}

TEST(HostedTimeStretch, TheRangeOfSpeedsDependsOnPitchKeeping) {
    auto effect = Open(DSP_ID_TIME_STRETCH, FloatFormat(kRate, 2));
    for (const float speed : {0.49f, 3.0f, NAN})
        EXPECT_EQ(TrySet<float>(effect.Effect(), kSpeedRatio, speed), E_INVALIDARG);
    effect.Set<bool>(kKeepPitch, false);
    effect.Set<float>(kSpeedRatio, 3.0f);
    for (const float speed : {0.0f, -1.0f, 10.5f, NAN})
        EXPECT_EQ(TrySet<float>(effect.Effect(), kSpeedRatio, speed), E_INVALIDARG);
    EXPECT_EQ(TrySet<bool>(effect.Effect(), kKeepPitch, true), E_INVALIDARG);
    EXPECT_EQ(effect.Get<float>(kSpeedRatio), 3.0f);
    EXPECT_FALSE(effect.Get<bool>(kKeepPitch));
}

}  // namespace
}  // namespace sonavex::test
