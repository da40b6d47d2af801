/*
 * Tests an effect that bends pitch by reading a selected stretch faster or slower along a curve,
 * so the length of the output changes with the pitch. Most tests share one pattern: set the points
 * or a preset, set a selection, ask which frames the effect wants, and send just those. The output
 * is then compared with the source, a closed formula or the announced length. Curve and range come
 * before the selection's feed is read, because the margin around it grows with the range.
 */
#include "sonavex/params/pitch_bend.h"

#include <gmock/gmock.h>

#include "tests/effects/timepitch/pass_helpers.h"

namespace sonavex::test {
namespace {

using namespace params;
using namespace params::pitch_bend;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::FloatNear;
using testing::Pointwise;

class PitchBend : public testing::Test {
protected:
    // Returns the result instead of expecting success, so that the same call serves for refused
    // points. The count comes from x alone.
    HRESULT SetPoints(const Signal& x, const Signal& y) {
        return TrySet<CurvePoints>(m_effect.Effect(), kPoints,
                                   {static_cast<int32_t>(x.size()), x.data(), y.data()});
    }

    /// Selects a stretch of a clip and gives the frames that the effect asks for.
    Sound Select(const Signal& clip, uint64_t start, uint64_t length, uint64_t position) {
        // Reset ends an earlier pass before the new selection is set. The feed range is read last,
        // as it is derived from the selection.
        m_effect.Reset();
        m_effect.Set<Selection>(kSelection, {clip.size(), start, length, position});
        const auto feed = m_effect.Get<FeedRange>(kFeedRange);
        const SignalView frames = Slice(clip, feed.start, feed.length);
        return Mono({frames.begin(), frames.end()});
    }

    // Takes the view by value and puts its own buffer into it, so callers leave out the last
    // field.
    Signal View(CurveView view) {
        Signal values(view.count);
        view.values = values.data();
        m_effect.GetRecord(kCurveView, &view);
        return values;
    }

    host::EffectDriver m_effect = Open(DSP_ID_PITCH_BEND, FloatFormat(kRate, 1));
};

TEST_F(PitchBend, AFlatCurveReproducesTheSelectionFromItsPosition) {
    constexpr uint64_t kMargin = 4 * 43;  // two octaves of range
    const Signal clip = WhiteNoise(0.2, 10000);
    const struct {
        // The feed reaches 172 frames beyond the wanted stretch on both sides, cut off at the ends
        // of the clip. For position 3000 and end 7000 it is 2828 to 7172; for 60 to 9950 both
        // margins are cut and the whole clip is asked for.
        uint64_t start, length, position, feedStart, feedLength;
    } cases[] = {{0, 10000, 0, 0, 10000},
                 {2000, 5000, 3000, 3000 - kMargin, 4000 + 2 * kMargin},
                 {50, 9900, 60, 0, 10000},
                 {9999, 1, 9999, 9999 - kMargin, kMargin + 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.start);
        const Sound out = Stream(m_effect, Select(clip, test.start, test.length, test.position));
        EXPECT_THAT(m_effect.Get<FeedRange>(kFeedRange),
                    FieldsAre(test.feedStart, test.feedLength));
        EXPECT_LT(MaxDifference(
                      out[0], Slice(clip, test.position, test.start + test.length - test.position)),
                  1e-6);
    }
}

TEST_F(PitchBend, AGlideMatchesItsClosedFormInBothDirections) {
    // Reading at 2^(y x) samples per sample, the place x in the selection after n of them is
    // -ln(1 - k n / N) / k, with k = y ln 2.
    constexpr double kFrames = 12000;
    for (const double y : {1.0, -1.0}) {
        SCOPED_TRACE(y);
        const Sound out = Apply("pitch-bend", Mono(Sine(200, 0.5, kFrames)),
                                {"curve=0:0,1:" + std::to_string(y), "range=12"});
        const double k = y * std::log(2.0);
        // For y = 1 the formula gives 12000 x 0.5 / 0.693 = 8656 frames, and for y = -1 twice as
        // many, 17312.
        EXPECT_NEAR(out.Frames(), kFrames * (1 - std::exp(-k)) / k, 2);
        Signal expected(out.Frames() - 100);
        for (std::size_t n = 0; n < expected.size(); ++n) {
            const double place = -std::log(1 - k * n / kFrames) / k * kFrames;
            expected[n] = 0.5 * std::sin(2 * M_PI * 200 * place / kRate);
        }
        EXPECT_GT(SnrDb(expected, out[0]), 30);  // the steps are truncated to 1/10000 of a sample
    }
}

TEST_F(PitchBend, InterpolatesCleanlyAndRemovesWhatWouldAlias) {
    // Steps of 0.7071 and 1.4142 samples.
    const Signal tone = Sine(10000, 0.5, 12000);
    const Sound down = Apply("pitch-bend", Mono(tone), {"curve=0:-1", "range=6"});
    EXPECT_GT(SnrDb(Slice(Sine(7071, 0.5, 16000), 500), Slice(down[0], 500)), 90);
    // The second channel would land at 28284 Hz, above half the sample rate. It has to vanish
    // before the faster reading folds it back into hearing.
    const Sound up =
        Apply("pitch-bend", Stereo(tone, Sine(20000, 0.5, 12000)), {"curve=0:1", "range=6"});
    EXPECT_GT(SnrDb(Slice(Sine(14142, 0.5, 8000), 500), Slice(up[0], 500)), 90);
    EXPECT_LT(RmsDb(Slice(up[1], 500, 7000)), -100);
}

TEST_F(PitchBend, EveryPresetGivesItsAnnouncedLengthWhateverTheBlocksAndTheRoom) {
    const Signal clip = WhiteNoise(0.2, 6000);
    std::vector<int32_t> lengths;
    for (uint32_t preset = kFlat; preset < kCustom; ++preset) {
        SCOPED_TRACE(preset);
        m_effect.Set<uint32_t>(kPreset, preset);
        m_effect.SetBlockFrames(7);
        const Sound feed = Select(clip, 100, 5000, 100);
        const Sound out = Stream(m_effect, feed);
        // Appended in the order of the presets, so that the list can be indexed by preset below.
        lengths.push_back(m_effect.Get<int32_t>(kOutputLength));
        EXPECT_EQ(out.Frames(), lengths.back());
        // Starts the same selection over without setting it again: Reset rewinds the pass but
        // keeps the selection.
        m_effect.Reset();
        EXPECT_EQ(PassThroughNarrowRoom(m_effect.Effect(), feed, 999), out);
    }
    // Two semitones over about 84 % of the selection.
    EXPECT_NEAR(lengths[kDip], 5000 * (1 + 0.84 * 0.1225), 15);
    // Two semitones up read 1.1225 times as fast, which shortens a stretch by 10.91 %. That makes
    // about 4542 frames here, against 5515 for the dip.
    EXPECT_NEAR(lengths[kLift], 5000 * (1 - 0.84 * 0.1091), 15);
}

TEST_F(PitchBend, CountsHoursAtOnceAndDiscardsSurplusInput) {
    ASSERT_EQ(SetPoints({0.5f}, {1}), S_OK);
    // Five octaves read 32 frames for each one given, so 2^35 frames become 2^30. The next
    // selection would give 2^44 and is held at INT32_MAX.
    m_effect.Set<float>(kRange, 1000);  // acts as five octaves
    m_effect.Set<Selection>(kSelection, {1ull << 40, 0, 1ull << 35, 0});
    EXPECT_EQ(m_effect.Get<int32_t>(kOutputLength), 1 << 30);
    m_effect.Set<Selection>(kSelection, {1ull << 49, 0, 1ull << 49, 0});
    EXPECT_EQ(m_effect.Get<int32_t>(kOutputLength), INT32_MAX);

    Select(Signal(10000), 0, 3200, 0);
    // 3200 / 32 = 100 frames are due, and the input beyond the selection must not add to them.
    EXPECT_EQ(Stream(m_effect, Mono(Signal(3 * kRate))).Frames(), 100u);
}

TEST_F(PitchBend, DrawsLinesOrACubicWithinTheWindow) {
    ASSERT_EQ(SetPoints({0, 0.5f, 1}, {-1, 1, -1}), S_OK);
    // The view maps -1 to 0 and 1 to 100. The values at 0, 1/4, 1/2 and 3/4 are taken from the
    // left edge of each column, so the last point itself is not among them.
    EXPECT_THAT(View({4, 100, 0, 1, 0, 1}), Pointwise(FloatNear(1e-3), Signal{0, 50, 100, 50}));
    // This view covers the right half and the heights from 0.5 to 0.75. The curve stands there at
    // 1, 0.75, 0.5 and 0.25 of the full height; the first and last lie outside and give -1.
    EXPECT_THAT(View({4, 10, 0.5f, 0.5f, 0.5f, 0.25f}),
                Pointwise(FloatNear(1e-3), Signal{-1, 10, 0, -1}));
    EXPECT_THAT(View({1, 100, 0.25f, 1, 0, 1}), ElementsAre(FloatNear(50, 1e-3)));

    // With its middle point doubled this is a Bezier curve, whose height is 3 t (1 - t).
    m_effect.Set<bool>(kSmooth, true);
    // The first column lies where t = 1/4: 1.5 x 1/4 x 3/4 + 1/64 = 0.296875, with height 3 x 1/4
    // x 3/4 = 0.5625. The second is 0.203125 further on, at t = 1/2 with height 0.75.
    EXPECT_THAT(View({2, 100, 0.296875f, 0.40625f, 0, 1}),
                Pointwise(FloatNear(1e-3), Signal{56.25, 75}));

    // The curve holds its end values outside its points, so the columns before 0.4 and after 0.6
    // read 75 too.
    ASSERT_EQ(SetPoints({0.4f, 0.6f}, {0.5f, 0.5f}), S_OK);
    EXPECT_THAT(View({8, 100, 0, 1, 0, 1}), testing::Each(75.0f));
}

TEST_F(PitchBend, SmoothingWaitsForTheNextChangeAndOwnPointsMayBeHandedBack) {
    ASSERT_EQ(SetPoints({0, 0.5f, 1}, {0, -1, 0}), S_OK);
    Select(Signal(1000), 0, 1000, 0);
    const auto linear = m_effect.Get<int32_t>(kOutputLength);
    m_effect.Set<bool>(kSmooth, true);
    EXPECT_EQ(m_effect.Get<int32_t>(kOutputLength), linear);

    m_effect.Set<CurvePoints>(kPoints, m_effect.Get<CurvePoints>(kPoints));
    // The dip slows the reading and lengthens the output. Smoothing makes it shallower, so the
    // result must be shorter than with straight lines.
    EXPECT_LT(m_effect.Get<int32_t>(kOutputLength), linear);
    const auto points = m_effect.Get<CurvePoints>(kPoints);
    // The points read back are those that were set, not the smoothed curve, so handing them back
    // repeatedly does not wear them down.
    EXPECT_THAT(Signal(points.y, points.y + points.count), ElementsAre(0, -1, 0));
    EXPECT_EQ(m_effect.Get<uint32_t>(kPreset), kCustom);
}

TEST_F(PitchBend, RefusesImproperRecordsAndWorkWithoutASelection) {
    IEffectInstance& effect = m_effect.Effect();
    // In turn: an end of 101 in a clip of 100, a position before the start, a position at the end,
    // a sum that wraps round to 9, and a clip and length that are too large.
    for (const Selection& selection : {Selection{100, 50, 51, 50},
                                       {100, 10, 20, 9},
                                       {100, 10, 20, 30},
                                       {100, 10, UINT64_MAX, 10},
                                       {UINT64_MAX, 0, 1ull << 60, 0}})
        EXPECT_EQ(TrySet<Selection>(effect, kSelection, selection), E_INVALIDARG);
    // The places must be present, in rising order, within 0 to 1 and not NaN; the heights must be
    // finite.
    for (const Signal& x : {Signal{}, {0.6f, 0.5f}, {-0.1f, 1}, {0, 1.1f}, {NAN, 1}})
        EXPECT_EQ(SetPoints(x, {0, 0}), E_INVALIDARG);
    EXPECT_EQ(SetPoints({0, 1}, {0, INFINITY}), E_INVALIDARG);
    float value = 0;
    // A view without columns, without width or without height is refused before it could lead to a
    // division by zero.
    for (CurveView view : {CurveView{0, 1, 0, 1, 0, 1, &value},
                           {1, 1, 0, 0, 0, 1, &value},
                           {1, 1, 0, 1, 0, 0, &value}})
        EXPECT_EQ(effect.GetParam(kCurveView, &view), E_INVALIDARG);
    EXPECT_EQ(TrySet<uint32_t>(effect, kPreset, 7), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect, kRange, NAN), E_INVALIDARG);
    // A single accepted set of points would have turned the preset into kCustom, so kFlat shows
    // that the refused calls changed nothing.
    EXPECT_EQ(m_effect.Get<uint32_t>(kPreset), kFlat);

    FeedRange feed{};
    // This test has not set a valid selection, so there is neither a feed range to report nor
    // anything to process.
    EXPECT_EQ(effect.GetParam(kFeedRange, &feed), E_FAIL);
    EXPECT_EQ(ProcessOnce(effect, Mono(Signal(8)), 8).result, E_FAIL);
}

}  // namespace
}  // namespace sonavex::test
