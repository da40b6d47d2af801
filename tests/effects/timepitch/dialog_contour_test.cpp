/*
 * Tests an effect that bends the pitch of a selected stretch of sound along a curve, with an
 * offset, smoothing, presets and formants that can follow. A test usually opens a driver, sets
 * points or a preset, then a selection, and streams the input. The selection has to be set anew
 * for each pass, since it fixes where the curve starts and ends. Results are judged by measured
 * pitch, level and length, or by the curve and position that the effect reports. One unit of curve
 * height is worth six semitones.
 */
#include "sonavex/params/dialog_contour.h"

#include <gmock/gmock.h>

#include "tests/effects/timepitch/voice_signals.h"
#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using namespace params::dialog_contour;
using params::CurvePoints;
using params::CurveView;
using params::Selection;
using testing::FloatNear;
using testing::Pointwise;

host::EffectDriver OpenContour(uint32_t channels = 1) {
    return Open(DSP_ID_DIALOG_CONTOUR, FloatFormat(kRate, channels));
}

// The record carries bare pointers into both signals and takes its count from x, so y needs at
// least as many values.
void SetPoints(host::EffectDriver& effect, const Signal& x, const Signal& y) {
    effect.Set<CurvePoints>(kPoints, {static_cast<int32_t>(x.size()), x.data(), y.data()});
}

// Selects the input from its first frame to its last, so that the curve spans exactly what is
// streamed. No drain is needed, as the last frame of the selection brings out the rest.
Sound Pass(host::EffectDriver& effect, const Sound& input) {
    effect.Set<Selection>(kSelection, {input.Frames(), 0, input.Frames(), 0});
    return Stream(effect, input);
}

/// The contour at 0, 1/4, 1/2 and 3/4 of the selection, as 1 + y.
Signal Heights(host::EffectDriver& effect) {
    Signal heights(4);
    // The view is 2 units high, so a curve value of -1 becomes 0, 0 becomes 1 and 1 becomes 2.
    CurveView view{4, 2, 0.0f, 1.0f, 0.0f, 1.0f, heights.data()};
    effect.GetRecord(kCurve, &view);
    return heights;
}

TEST(DialogContour, FollowsTheCurveInEveryChannelAndKeepsTheLength) {
    for (const uint32_t rate : {8000u, 44100u, 192000u}) {
        const std::size_t frames = Seconds(rate == 8000 ? 4 : 1, rate);
        const Sound input =
            Stereo(Buzz(200, 0.4, frames, rate), Buzz(310, 0.4, frames, rate), rate);
        // With six semitones per unit and an offset of 1, the curve gives 1 - 0.5 x 6 = -2 at
        // first and 1 + 0.75 x 6 = 5.5 later.
        const Sound output =
            Apply("dialog-contour", input, {"curve=0.45:-0.5,0.55:0.75", "offset=1"});
        ASSERT_EQ(output.Frames(), frames);
        for (std::size_t c = 0; c < 2; ++c) {
            // The windows cover 10 to 35 % and 70 to 95 % of the sound. Both keep clear of the
            // ramp between 0.45 and 0.55, where the pitch is still moving.
            const SignalView early = Slice(output[c], frames / 10, frames / 4);
            const SignalView late = Slice(output[c], frames * 7 / 10, frames / 4);
            EXPECT_NEAR(SemitonesAbove(c == 0 ? 200 : 310, early, rate), -2, 0.03) << rate;
            EXPECT_NEAR(SemitonesAbove(c == 0 ? 200 : 310, late, rate), 5.5, 0.03) << rate;
            EXPECT_NEAR(RmsDb(late), RmsDb(input[c]), 2);
        }
    }
}

TEST(DialogContour, MovesTheFormantsWithOrAgainstThePitch) {
    struct Case {
        int offset;
        int follow;
        double formantRatio;
    };
    const Sound vowel = Mono(Vowel(120, 1500, Seconds(0.7)));
    // Raising the pitch with follow 1 moves the formants up by 1 / 0.85 = 1.18, lowering it moves
    // them down by 1 / 1.2 = 0.83, and follow -1 swaps the directions. Without an offset or with
    // follow 0 they stay.
    for (const Case c :
         {Case{3, 1, 1 / 0.85}, {-3, 1, 1 / 1.2}, {3, -1, 1 / 1.2}, {3, 0, 1}, {0, 1, 1}}) {
        const Sound output = Apply(
            "dialog-contour", vowel,
            {"offset=" + std::to_string(c.offset), "formant-follow=" + std::to_string(c.follow)});
        // The formant is measured with the pitch that the output now has: an offset of 3 turns 120
        // Hz into about 142.7 Hz.
        const double formantHz = FormantHz(Settled(output), 120 * std::exp2(c.offset / 12.0));
        EXPECT_NEAR(formantHz / FormantHz(vowel[0], 120), c.formantRatio, 0.02);
    }
}

TEST(DialogContour, SmoothsItsPoints) {
    // In its middle a cubic over five points weighs the inner three by 1/4, 1/2 and 1/4.
    const std::pair<float, float> peaks[] = {{0, 1}, {2, 0.9f}, {5, 0.75f}, {99, 0.75f * 0.3f}};
    host::EffectDriver effect = OpenContour();
    SetPoints(effect, {0, 0.5f, 1}, {0, 1, 0});
    // A smoothing of 5 gives 0.75, which the weights yield when the neighbours of the peak stand
    // at 0.5: 1/2 x 1 + 1/4 x 0.5 + 1/4 x 0.5.
    for (const auto& [smoothing, peak] : peaks) {
        effect.Set<float>(kSmoothing, smoothing);
        EXPECT_NEAR(Heights(effect)[2], 1 + peak, 1e-4) << smoothing;
    }
    // Hands the effect the points it has just reported. The peak stays at 0.225, so reading must
    // give the points as they were set; smoothed ones would be smoothed twice and fall further.
    effect.Set<CurvePoints>(kPoints, effect.Get<CurvePoints>(kPoints));
    EXPECT_NEAR(Heights(effect)[2], 1.225, 1e-4);

    // Two points still give a straight line and a single one a flat curve, although the strongest
    // smoothing is in force.
    SetPoints(effect, {0, 1}, {-1, 1});
    EXPECT_THAT(Heights(effect), Pointwise(FloatNear(1e-4f), {0.0f, 0.5f, 1.0f, 1.5f}));
    SetPoints(effect, {0.3f}, {0.5f});
    EXPECT_EQ(Heights(effect), Signal(4, 1.5f));
}

TEST(DialogContour, SwitchesBetweenPresetsAndCustomSettings) {
    host::EffectDriver effect = OpenContour();
    // A new effect already has the flat preset, and setting the value in force answers S_FALSE.
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, kFlat), S_FALSE);
    const float ends[][2] = {{0.5f, 0}, {0, -0.5f}, {-0.5f, 0}, {0, 0.5f}};
    for (uint32_t preset = kHighStart; preset < kCustom; ++preset) {
        // The value is limited to -1 and turns the preset into kCustom. Each preset below
        // therefore has to undo a change, and must bring the follow back to 0.1.
        effect.Set<float>(kFormantFollow, -9);
        EXPECT_EQ(effect.Get<float>(kFormantFollow), -1.0f);
        EXPECT_EQ(effect.Get<uint32_t>(kPreset), kCustom);

        effect.Set<uint32_t>(kPreset, preset);
        const auto points = effect.Get<CurvePoints>(kPoints);
        ASSERT_EQ(points.count, 3);
        EXPECT_EQ(points.y[0], ends[preset - 1][0]);
        EXPECT_EQ(points.y[2], ends[preset - 1][1]);
        EXPECT_EQ(effect.Get<float>(kFormantFollow), 0.1f);
    }
    // An unknown number is taken as kCustom, not refused.
    effect.Set<uint32_t>(kPreset, 77);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), kCustom);
    EXPECT_EQ(effect.Get<float>(kSmoothing), 5.0f);
}

TEST(DialogContour, SoundsTheOffsetThatItReportsAfterAFormatOrAPreset) {
    const Sound input = Mono(Buzz(200, 0.4, Seconds(0.7)));
    host::EffectDriver effect = OpenContour(2);
    // The offset is limited to 6 semitones, which is what the output must show later.
    effect.Set<float>(kPitchOffset, 40);
    effect.Set<Selection>(kSelection, {9000, 0, 9000, 0});
    // Only 3000 of the 9000 selected frames are sent, so the new format arrives in the middle of a
    // pass. The offset must outlast it, while nothing of the old pass may lengthen the next one.
    Stream(effect, Stereo(Signal(3000), Signal(3000)));

    effect.SetFormat(FloatFormat(kRate, 1));
    const Sound shifted = Pass(effect, input);
    EXPECT_EQ(shifted.Frames(), input.Frames());
    EXPECT_NEAR(SemitonesAbove(200, Settled(shifted)), 6, 0.03);
    effect.Set<uint32_t>(kPreset, kFlat);
    EXPECT_NEAR(SemitonesAbove(200, Settled(Pass(effect, input))), 0, 0.03);
}

TEST(DialogContour, StartsAtThePositionWithinTheSelection) {
    host::EffectDriver effect = OpenContour();
    SetPoints(effect, {0, 1}, {0, 1});
    // The selection runs from 1000 to 11000 and the position is 6127, so 4873 frames remain. The
    // pitch reads exactly 3, not 6 x 0.5127 = 3.08, because it moves in steps and not with each
    // frame.
    effect.Set<Selection>(kSelection, {50000, 1000, 10000, 1000 + 5 * 1024 + 7});
    EXPECT_NEAR(effect.Get<float>(kCurrentContourPitch), 3, 1e-4);
    EXPECT_EQ(effect.Get<Progress>(kProgress).position, 6127u);
    EXPECT_EQ(effect.Get<Progress>(kProgress).remaining, 4873u);
    // One frame short of the end, only 1390 frames have come out. The very last frame releases the
    // other 3483, so the total matches the input.
    EXPECT_EQ(Stream(effect, Mono(Signal(4872))).Frames(), 5u * 278);
    EXPECT_EQ(Stream(effect, Mono(Signal(1))).Frames(), 4873u - 5 * 278);

    constexpr uint64_t kMonths = uint64_t{1} << 40;
    // A quarter of the way through 2^40 frames the pitch must be 6 x 0.25 = 1.5, which checks that
    // long positions keep their precision.
    effect.Set<Selection>(kSelection, {kMonths, 0, kMonths, kMonths / 4});
    EXPECT_NEAR(effect.Get<float>(kCurrentContourPitch), 1.5, 1e-4);

    SetPoints(effect, {0.5f}, {1.1f});
    effect.Set<Selection>(kSelection, {1, 0, 1, 0});
    EXPECT_EQ(effect.Get<float>(kCurrentContourPitch), -7.0f);
}

TEST(DialogContour, DrainsOnceAndHoldsBackWhatDoesNotFit) {
    const Sound input = Mono(Buzz(200, 0.4, 10000));
    host::EffectDriver effect = OpenContour();
    effect.Set<uint32_t>(kPreset, kRisingEnd);
    const Sound whole = Pass(effect, input);
    ASSERT_EQ(whole.Frames(), input.Frames());
    EXPECT_GT(RmsDb(Slice(whole[0], 9000, 500)), RmsDb(input[0]) - 3);
    // The pass has already given its full length, so a drain after it must add nothing.
    EXPECT_EQ(Drain(effect).Frames(), 0u);

    effect.Set<Selection>(kSelection, {10000, 0, 10000, 0});
    // With room for only 100 frames, the rest waits for the drain. Joined together they must equal
    // the pass that had room enough, sample for sample.
    const Sound start = ProcessOnce(effect.Effect(), input, 100).sound;
    EXPECT_EQ(Concatenate(start[0], Drain(effect)[0]), whole[0]);

    effect.Set<Selection>(kSelection, {10000, 0, 10000, 0});
    Stream(effect, Mono(Signal(2000)));
    effect.Reset();
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono(Signal(300)), 9000).sound.Frames(), 300u);
}

TEST(DialogContour, RefusesWhatItCannotUse) {
    const auto effect = TheLibrary().CreateEffect(DSP_ID_DIALOG_CONTOUR);
    float follow = 0.0f;
    // 8000 Hz is accepted elsewhere in these tests, so 7999 lies just below the lowest rate.
    EXPECT_EQ(TryFormat(*effect, FloatFormat(7999, 1)), E_INVALIDARG);
    EXPECT_EQ(effect->SetParam(kFormantFollow, &follow), E_FAIL);
    // Parameters can be read before a format is set, though not written. The variable starts at 0,
    // so 0.1 shows that the call filled in the default.
    EXPECT_EQ(effect->GetParam(kFormantFollow, &follow), S_OK);
    EXPECT_EQ(follow, 0.1f);

    ASSERT_EQ(TryFormat(*effect, FloatFormat(kRate, 1)), S_OK);
    // In turn: a position at the end, 10 + 50 = 60; an end of 110 beyond the clip of 100; a sum
    // that wraps round to 44 and would look valid; and a length too large to handle.
    for (const Selection& selection : {Selection{100, 10, 50, 60},
                                       {100, 60, 50, 60},
                                       {100, UINT64_MAX - 5, 50, UINT64_MAX - 5},
                                       {UINT64_MAX, 0, UINT64_MAX, 0}})
        EXPECT_EQ(TrySet<Selection>(*effect, kSelection, selection), E_INVALIDARG);
    for (const uint32_t index : {kProgress, kCurve, kCurrentContourPitch, Index{9}})
        EXPECT_EQ(TrySet<CurveView>(*effect, index, {}), E_INVALIDARG);
    EXPECT_EQ(TrySet<CurvePoints>(*effect, kPoints, {}), E_INVALIDARG);
    EXPECT_EQ(TrySet<int32_t>(*effect, kPreset, -1), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kPitchOffset, NAN), E_INVALIDARG);
    // S_FALSE shows that the refused calls above left the flat preset in place.
    EXPECT_EQ(TrySet<uint32_t>(*effect, kPreset, kFlat), S_FALSE);

    uint8_t samples[4] = {};
    int32_t bytes = sizeof(samples);
    EXPECT_EQ(effect->ProcessData(samples, bytes, samples, &bytes), E_NOTIMPL);
}

}  // namespace
}  // namespace sonavex::test
