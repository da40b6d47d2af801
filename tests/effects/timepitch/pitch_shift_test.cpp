/*
 * Measures the stepwise pitch shift by tone frequency, level and length, and in places by exact
 * samples. Shift is the yardstick: it runs the `pitch-shift` recipe in one go, and several tests
 * steer an effect by hand and expect the same frames from it. CMySpeed is used directly only for
 * its lowest rate and for what happens one hertz below that. Where a test keeps one effect for
 * several calls, their order matters, because the step set earlier still applies.
 */
#include "sonavex/params/pitch_shift.h"

#include <gmock/gmock.h>

#include <cmath>

#include "effects/timepitch/pitch_shift/my_speed.h"
#include "tests/effects/timepitch/pass_helpers.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using params::pitch_shift::kStep;

Sound Shift(const Sound& input, int step, uint32_t bits = kFloatSamples, std::size_t block = 0) {
    const host::Request request{.settings = {"step=" + std::to_string(step)}, .blockFrames = block};
    return RunRecipe("pitch-shift", input, request, bits).sound;
}

TEST(PitchShift, MovesAToneByEachStepsFractionAndKeepsLevelAndLength) {
    // Indexed by step + 6, so step -6 takes 53/75 and step 0 takes 1.0. The fractions approximate
    // equal temperament: 53/75 is 0.70667 where 2^(-6/12) is 0.70711, about 1 cent flat.
    const double fractions[] = {53. / 75,   3. / 4, 119. / 150, 101. / 120, 107. / 120,
                                283. / 300, 1.0,    106. / 100, 202. / 180, 214. / 180,
                                126. / 100, 4. / 3, 106. / 75};
    const Sound tone = Mono(Sine(220, 0.5, kRate));
    for (int step = -6; step <= 6; ++step) {
        SCOPED_TRACE(step);
        const Sound out = Shift(tone, step);
        // The search range must hold both extremes of the 220 Hz tone: about 155 Hz at step -6 and
        // 311 Hz at step 6.
        const double ratio = DominantFrequency(out[0], 100, 400) / 220;
        EXPECT_NEAR(1200 * std::log2(ratio / fractions[step + 6]), 0, 10) << "cents";
        EXPECT_NEAR(RmsDb(out[0]), RmsDb(tone[0]), 0.2);
        EXPECT_EQ(out.Frames(), tone.Frames());
    }
    // Step 0 has to be an exact copy, which the tolerances in the loop would not show.
    EXPECT_EQ(Shift(tone, 0), tone);
}

TEST(PitchShift, SplicesCleanlyInEverySampleFormatAtAnyRateAndBlockSize) {
    const struct {
        uint32_t bits;
        uint32_t rate;
        std::size_t block;
    } cases[] = {{8, kRate, 0},  {16, 44100, 1},  {24, 96000, 50000},
                 {32, kRate, 0}, {16, 4000, 100}, {kFloatSamples, 2'000'000, 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.bits << " bits at " << test.rate);
        const Signal tone = Sine(210, 0.5, test.rate / 2, test.rate);
        const Sound out =
            Shift(Stereo(tone, Scaled(tone, 0.5), test.rate), 5, test.bits, test.block);
        // Step 5 multiplies by 4/3, so 210 Hz lands on 280 Hz, inside this band. Sound left at 210
        // Hz falls outside it and lowers the level.
        const double wantedDb = BandLevelDb(out[0], 260, 300, test.rate);
        EXPECT_NEAR(wantedDb, RmsDb(tone), 0.3);
        EXPECT_NEAR(BandLevelDb(out[1], 260, 300, test.rate), wantedDb - 6.02, 0.2);
        // Rough joins spread energy above the tone, so a clean splice keeps this band at least 25
        // dB down.
        EXPECT_LT(BandLevelDb(out[0], 320, 2000, test.rate), wantedDb - 25);
    }
}

TEST(PitchShift, ShiftsEveryStepAtTheLowestRateItTakes) {
    constexpr uint32_t kLowRate = CMySpeed::kLowestRate;
    // A tenth of the rate leaves headroom: at step 6 the tone reaches about 0.141 of the rate,
    // still below half of it.
    const Signal tone = Sine(kLowRate / 10.0, 0.5, 30 * kLowRate, kLowRate);
    for (const std::size_t block : {std::size_t{0}, std::size_t{1}}) {
        for (int step = -6; step <= 6; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", block " << block);
            const Sound out = Shift(Stereo(tone, tone, kLowRate), step, 16, block);
            EXPECT_NEAR(RmsDb(out[0]), RmsDb(tone), 0.5);
            EXPECT_EQ(out.Frames(), tone.size());
        }
    }
    EXPECT_EQ(
        TryFormat(*TheLibrary().CreateEffect(DSP_ID_PITCH_SHIFT), FloatFormat(kLowRate - 1, 1)),
        E_INVALIDARG);
}

TEST(PitchShift, TheTimeScaleStageFailsBelowItsLowestRate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stretch = [](uint32_t rate) {
        CMySpeed speed;
        const AudioFormat format = FloatFormat(rate, 2);
        speed.Init(format);
        speed.SetRatio(53.0f / 75.0f);  // the largest step down
        const std::vector<uint8_t> in(std::size_t{format.nBlockAlign} * rate);
        std::vector<uint8_t> out(speed.NextOutputSize(in.size()) + format.nBlockAlign);
        return speed.Process(in, out);
    };
    // The same steps must succeed at the limit first, so that the death below can only come from
    // the rate.
    EXPECT_GT(stretch(CMySpeed::kLowestRate), 0u);
    EXPECT_DEATH(stretch(CMySpeed::kLowestRate - 1), "");
}

TEST(PitchShift, KeepsTimeOverAMinuteInAnyBlocksEvenAfterTheStepIsRepeated) {
    constexpr uint32_t kLowRate = 8000;  // where a rounded hop is furthest off
    const Sound minute = Mono(Sine(200, 0.5, 60 * kLowRate, kLowRate), kLowRate);
    auto effect = Open(DSP_ID_PITCH_SHIFT, FloatFormat(kLowRate, 1));
    // 480'000 frames is the whole minute in one block. The effect outlives each pass, so from the
    // second on the step is set to the value it already has. The drift allowed is 320 frames.
    for (const std::size_t blockFrames : {256, 8000, 480'000}) {
        effect.Set<int32_t>(kStep, 6);
        effect.SetBlockFrames(blockFrames);
        EXPECT_NEAR(Stream(effect, minute).Frames(), minute.Frames(), Seconds(0.04, kLowRate))
            << blockFrames;
    }
}

TEST(PitchShift, CarriesItsStepIntoANewFormat) {
    auto effect = Open(DSP_ID_PITCH_SHIFT, PcmFormat(22050, 1, 16));
    effect.Set<int32_t>(kStep, -3);
    Stream(effect, Mono(Sine(300, 0.5, 5000, 22050), 22050));
    effect.SetFormat(FloatFormat(kRate, 2));
    const Sound music = Music(20000);
    // Equality with a fresh pass needs both the step of -3 to survive SetFormat and nothing of the
    // 22050 Hz stream to leak into the new one.
    EXPECT_EQ(WholePass(effect, music), Shift(music, -3));
}

TEST(PitchShift, GivesItsEndOverAsManyEmptyBlocksAsTheRoomNeeds) {
    const Sound music = Music(30000);
    const Sound empty{kRate, std::vector<Signal>(2)};
    auto effect = Open(DSP_ID_PITCH_SHIFT, FloatFormat(kRate, 2));
    effect.Set<int32_t>(kStep, 6);
    Sound out = ProcessOnce(effect.Effect(), music, 30000).sound;
    std::size_t emptyBlocks = 0;
    // Each call has room for 100 frames and no input, so it can only give what the effect still
    // holds. The first call that gives nothing ends the loop and is not counted.
    for (Sound more; (more = ProcessOnce(effect.Effect(), empty, 100).sound).Frames() > 0;) {
        Append(out, more);
        ++emptyBlocks;
    }
    EXPECT_GT(emptyBlocks, 1u);
    EXPECT_EQ(out, Shift(music, 6, kFloatSamples, 30000));
}

TEST(PitchShift, RefusesBadStepsAndTooLittleRoomWithoutConsuming) {
    auto driver = Open(DSP_ID_PITCH_SHIFT, FloatFormat(44100, 2));
    IEffectInstance& effect = driver.Effect();
    BufferInfo info{};
    ASSERT_EQ(effect.GetBufferInfo(&info), S_OK);
    // A float stereo frame takes 8 bytes, so these sizes are 1411 frames in and 1986 frames out.
    EXPECT_EQ(info.inBytes, 1411 * 8u);
    EXPECT_EQ(info.outBytes, 3 * 662 * 8u);

    driver.Set<int32_t>(kStep, 6);
    EXPECT_EQ(TrySet<int32_t>(effect, kStep, 7), E_FAIL);
    EXPECT_EQ(TrySet<int32_t>(effect, kStep, -7), E_FAIL);
    EXPECT_EQ(driver.Get<int32_t>(kStep), 6);

    const Sound block = Music(3000, 44100);
    // One frame short of 1324 is refused. The next call gets the same block, and its output
    // matches the start of a full pass, which it could not if the refused call had consumed input.
    EXPECT_EQ(ProcessOnce(effect, block, 2 * 662 - 1).result, E_INVALIDARG);
    const Sound once = ProcessOnce(effect, block, 2 * 662).sound;
    const Sound whole = Shift(block, 6, kFloatSamples, 3000);
    ASSERT_EQ(once.Frames(), 2 * 662u);
    const SignalView start = Slice(whole[0], 0, once.Frames());
    EXPECT_EQ(once[0], Signal(start.begin(), start.end()));
    EXPECT_EQ(TryFormat(effect, FloatFormat(50, 1)), E_INVALIDARG);
}

}  // namespace
}  // namespace sonavex::test
