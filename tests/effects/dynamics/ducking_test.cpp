/*
 * Feeds passes of half-second windows at known levels to the ducking analysis and compares the
 * loud spans it reports, in milliseconds. A pass starts with a start time, takes in sound without
 * giving any back, and is closed by Reset, after which its spans can be read. Closed passes
 * accumulate in the effect, and the sensitivity may be changed between readings without feeding
 * the sound again.
 */
#include "sonavex/params/ducking.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using namespace params::ducking;
using Spans = std::vector<std::pair<int64_t, int64_t>>;

constexpr uint32_t kLowRate = 8000;

/// Half a second at each level, alternating in sign.
Signal Windows(const std::vector<double>& levelsDb) {
    Signal signal;
    for (const double levelDb : levelsDb) {
        for (uint32_t i = 0; i < kLowRate / 2; ++i)
            signal.push_back(static_cast<float>(std::pow(10.0, levelDb / 20) * (i % 2 ? 1 : -1)));
    }
    return signal;
}

// The sensitivity goes first because it decides how many segments there are, and the count then
// sizes the two arrays the effect fills. With no segments the read itself answers E_FAIL, which is
// expected here and not an error.
Spans SegmentsAt(host::EffectDriver& effect, uint32_t sensitivity) {
    effect.Set<uint32_t>(kSensitivity, sensitivity);
    std::vector<int64_t> starts(effect.Get<int32_t>(kSegmentCount));
    std::vector<int64_t> ends(starts.size());
    DuckingSegments list{0, starts.data(), ends.data()};
    EXPECT_EQ(effect.Effect().GetParam(kSegments, &list), starts.empty() ? E_FAIL : S_OK);
    Spans spans(list.count);
    for (int32_t i = 0; i < list.count; ++i) spans[i] = {starts[i], ends[i]};
    return spans;
}

// Reset closes the pass but keeps its findings, so further calls add to them.
void FeedPass(host::EffectDriver& effect, int64_t startMs, const Signal& track) {
    effect.Set<int64_t>(kStartTime, startMs);
    Stream(effect, Mono(track));
    effect.Reset();
}

TEST(Ducking, FindsTheWindowsAtOrAboveTheThresholdInEverySampleFormat) {
    const Signal track = Windows({-10, -30, -10, -10, -30});
    // Doubling lifts the -30 dB windows to -23.98 dB in the second channel, just over the -24 dB
    // threshold at sensitivity 50. They stay out of the result because the silent first channel
    // lowers the combined level.
    const Signal silent(track.size());
    // The loudness is in the second channel, and the third does not count.
    const Sound sound{kLowRate, {silent, Scaled(track, 2.0), Signal(track.size(), 0.9f)}};
    for (const uint32_t bits : {kFloatSamples, 8u, 16u, 24u, 32u}) {
        auto effect =
            Open(DSP_ID_DUCKING, ToClip(sound, bits).Format(), host::Layout::kInterleaved);
        // 777 does not divide the 4000 frames of a window, so windows run across block borders.
        effect.SetBlockFrames(bits == 16 ? 777 : sound.Frames());
        EXPECT_EQ(Stream(effect, sound).Frames(), 0);
        EXPECT_EQ(SegmentsAt(effect, 50), Spans{}) << "the pass is still open";
        effect.Reset();
        EXPECT_EQ(SegmentsAt(effect, 50), (Spans{{0, 500}, {1000, 2000}})) << bits;
    }
    EXPECT_EQ(RunRecipe("ducking", sound, {.settings = {"sensitivity=50", "start-time=7"}}).report,
              "Segments: 2\n7 to 507 ms\n1007 to 2007 ms\n");
}

TEST(Ducking, TurnsTheSensitivityIntoAThreshold) {
    for (const auto& [sensitivity, thresholdDb] :
         {std::pair{0u, -60.0}, {25u, -40.0}, {50u, -24.0}, {60u, -19.2}, {100u, -3.0}}) {
        auto effect = Open(DSP_ID_DUCKING, FloatFormat(kLowRate, 1));
        // Two windows 0.01 dB either side pin the threshold down; the last has the amplitude
        // 10^-inf = 0, plain silence.
        FeedPass(effect, 0, Windows({thresholdDb - 0.01, thresholdDb + 0.01, -HUGE_VAL}));
        EXPECT_EQ(SegmentsAt(effect, sensitivity), (Spans{{500, 1000}})) << sensitivity;
    }
}

TEST(Ducking, ScalesTheDecibelsOfAShortLastWindow) {
    auto effect = Open(DSP_ID_DUCKING, FloatFormat(kLowRate, 1));
    Signal track = Windows({-9, -9, -9});
    track.resize(Seconds(1.2, kLowRate));  // the last 200 ms count as -22.5 dB
    FeedPass(effect, 0, track);
    // The level is divided by the filled share of the window, -9 / 0.4 = -22.5 dB. That passes the
    // -24 dB of sensitivity 50 but not the -19.2 dB of 60.
    EXPECT_EQ(SegmentsAt(effect, 50), (Spans{{0, 1200}}));
    EXPECT_EQ(SegmentsAt(effect, 60), (Spans{{0, 1000}}));
}

TEST(Ducking, MergesPassesOneHopAtATime) {
    auto effect = Open(DSP_ID_DUCKING, FloatFormat(kLowRate, 1));
    // The second pass covers 500 to 2000 and joins {0, 1000} into {0, 2000}. That result now
    // overlaps {1500, 4000}, yet the two stay apart because a merged span is not merged again. The
    // empty pass adds nothing, and the last one's end stops at INT64_MAX instead of overflowing.
    FeedPass(effect, 0, Windows({0, 0, -90, 0, 0, 0, 0, 0}));
    FeedPass(effect, 500, Windows({0, 0, 0}));
    FeedPass(effect, 9000, Windows({0}));
    FeedPass(effect, 0, {});
    FeedPass(effect, INT64_MAX - 1, Windows({0, 0}));
    EXPECT_EQ(SegmentsAt(effect, 50),
              (Spans{{0, 2000}, {1500, 4000}, {9000, 9500}, {INT64_MAX - 1, INT64_MAX}}));

    DuckingSegments noArrays{};
    EXPECT_EQ(effect.Effect().GetParam(kSegments, &noArrays), E_POINTER);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kSensitivity, 101), E_INVALIDARG);
}

TEST(Ducking, ReadsOnlyTheShortFormOfAFormatWithoutAnExtension) {
    const AudioFormat format = PcmFormat(kLowRate, 1, 16);
    // The buffer ends right after the 18 bytes of the short form, so reading any later field of
    // AudioFormat would run off its end.
    std::vector<uint8_t> shortForm(18);
    std::memcpy(shortForm.data(), &format, shortForm.size());
    const auto effect = TheLibrary().CreateEffect(DSP_ID_DUCKING);
    EXPECT_EQ(effect->SetInputType(reinterpret_cast<const AudioFormat*>(shortForm.data())), S_OK);
    EXPECT_EQ(effect->ProcessData(shortForm.data(), 18, nullptr, nullptr), S_OK);
}

}  // namespace
}  // namespace sonavex::test
