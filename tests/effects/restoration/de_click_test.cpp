/*
 * Runs a click-removing effect from end to end, then tests its band-limiting stage and its spline
 * repair on their own. The effect tests stream tones and constants through the hosting helpers and
 * judge sound, frame counts and result codes. The tests of the parts use taps, ramps and constants
 * whose results can be worked out by hand.
 */
#include "sonavex/params/de_click.h"

#include <gmock/gmock.h>

#include <numeric>

#include "effects/restoration/declick/band_limit_stage.h"
#include "effects/restoration/declick/low_pass_tables.h"
#include "effects/restoration/declick/spline_repair.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using params::de_click::kSensitivity;

TEST(DeClick, LowersClicksOnAToneWithAnyChannelCount) {
    const Signal tone = Sine(440, 0.1, kRate);
    Signal clicking = tone;
    for (std::size_t at = 4800 + 2010; at < kRate; at += 4800)
        for (std::size_t i = at; i < at + 3; ++i) clicking[i] += 0.5f;

    for (const std::size_t channels : {1, 2, 3, 5, 8}) {
        // The clicking run is measured against the tone's own run, not the raw tone, so the
        // filter's gain and delay cancel and only the remains of the clicks count.
        const auto run = [&](const Signal& in) {
            return RunRecipe("de-click", {kRate, std::vector(channels, in)}, {}, 16)
                .sound[channels - 1];
        };
        EXPECT_LT(Peak(Mix(run(clicking), run(tone), -1)), 0.5 / 5.7) << channels;  // 15 dB
    }
}

TEST(DeClick, KeepsEveryWidthAndEveryFrame) {
    const Sound in = Stereo(Sine(20, 0.5, 3011), Sine(30, 0.5, 3011));
    for (const uint32_t bits : {8u, 16u, 24u, 32u, kFloatSamples}) {
        for (const std::size_t blockFrames : {1, 31, 1000}) {
            SCOPED_TRACE(testing::Message() << bits << " bits in blocks of " << blockFrames);
            const Sound out = RunRecipe("de-click", in, {.blockFrames = blockFrames}, bits).sound;
            // The filters differ in their gain by a tenth, and are up to 16 samples late.
            EXPECT_LT(MaxDifference(out[1], in[1]), 0.08);
        }
    }
}

TEST(DeClick, HoldsBackWhatItMustAndEndsOnce) {
    auto effect = Open(DSP_ID_DECLICKV2, FloatFormat(kRate, 1));
    struct Call {
        std::size_t in, room, out;
    };
    // A call without input drains what is held. In the second round 95 + 41 = 136 frames give 64
    // and leave 72; 24 more make 96, the room lets 20 go, and the last 76 come with the empty
    // call.
    constexpr Call kCalls[] = {{0, 99, 0},   {95, 99, 0},  {0, 99, 95}, {0, 99, 0}, {95, 99, 0},
                               {41, 99, 64}, {24, 20, 20}, {0, 99, 76}, {0, 99, 0}};
    for (const Call& call : kCalls) {
        const Sound in = Mono(Signal(call.in, 0.25f));
        EXPECT_EQ(ProcessOnce(effect.Effect(), in, call.room).sound.Frames(), call.out)
            << &call - kCalls;
    }
}

TEST(DeClick, AnswersForFormatsAndItsParameter) {
    auto effect = Open(DSP_ID_DECLICKV2, PcmFormat(44100, 2, 16));
    BufferInfo info{};
    effect.Effect().GetBufferInfo(&info);
    EXPECT_THAT((std::vector{info.inBytes, info.outBytes, info.inAlign}),
                testing::ElementsAre(17408, 34816, 256));
    effect.Set<uint32_t>(kSensitivity, 100);
    effect.Set<uint32_t>(kSensitivity, 101);
    EXPECT_EQ(effect.Get<uint32_t>(kSensitivity), 100);

    AudioFormat format = PcmFormat(1, 1, 16);
    EXPECT_EQ(TryFormat(effect.Effect(), format), E_INVALIDARG);
    // Only the tag changes, and the result code with it, so the tag's refusal wins over that of
    // the rate of 1.
    format.wFormatTag = 2;
    EXPECT_EQ(TryFormat(effect.Effect(), format), E_FAIL);
}

TEST(BandLimitStage, FiltersHaveTheirGainAndCutOff) {
    struct Row {
        uint32_t rate, bandwidthKhz;
        double gain, halfGainFrequency;
    };
    for (const Row& row : {Row{48000, 1, 1.001, 0.105},
                           {48000, 6, 1.090, 0.118},
                           {48000, 11, 0.890, 0.198},
                           {48000, 24, 1.0, 0.238},
                           {44100, 6, 0.904, 0.131},
                           {44100, 0, 1.0, 0.338}}) {
        const SignalView taps = declick::LowPassFor(row.rate, row.bandwidthKhz);
        Signal response(taps.begin(), taps.end());
        // Padding to 1000 makes bin k stand for k/1000 of the sample rate: 0.105 at 48000 is bin
        // 105, or 5040 Hz. Bin 0 is the sum of the taps, the gain at DC.
        response.resize(1000);
        EXPECT_NEAR(std::abs(DirectDftBin(response, 0)), row.gain, 0.001);
        const std::size_t bin = std::lround(1000 * row.halfGainFrequency);
        EXPECT_NEAR(std::abs(DirectDftBin(response, bin)), row.gain / 2, 0.02);
    }
}

TEST(BandLimitStage, FadesFromOneFilterToTheNext) {
    const Signal ones(128, 1.0f), unity{1.0f}, half{0.5f};
    declick::CBandLimitStage stage;
    stage.SetFilter(unity);
    EXPECT_EQ(stage.Render(ones).size(), 64);
    stage.SetFilter(half);
    // The fade lasts 64 samples, counted from the first one not yet given out: at 32 the output is
    // 1 - 0.5 x 32/64 = 0.75, and from 64 on the new filter stands alone.
    const SignalView out = stage.Render(ones);
    EXPECT_THAT((Signal{out[0], out[32], out[64], out[127]}),
                testing::ElementsAre(1, 0.75, 0.5, 0.5));
}

TEST(SplineRepair, WithFiveIntervalsPassesThroughTheKnownMiddle) {
    Signal x(40);
    std::iota(x.begin(), x.end(), 0.0f);
    x[20] = 500.0f;  // a leap, so a fifth of it counts
    declick::SplineRepair().Repair(x, {10, 34});
    // The control points are 9, 15, 100, 5, 30 and 35; the middle knot weighs the inner four 1 3
    // 3 1.
    EXPECT_THAT((Signal{x[10], x[22], x[34]}),
                testing::ElementsAre(9, (15 + 300 + 15 + 30) / 8.0, 35));
}

}  // namespace
}  // namespace sonavex::test
