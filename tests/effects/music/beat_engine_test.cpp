// The beat engine's building blocks against hand-worked cases.

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "effects/music/beat_detection_v2/beat_config.h"
#include "effects/music/beat_detection_v2/circular_buffer.h"
#include "effects/music/beat_detection_v2/core_beat.h"
#include "effects/music/beat_detection_v2/event_list.h"
#include "effects/music/beat_detection_v2/median_noise_estimator.h"

namespace sonavex::CoreBeat {
namespace {

using testing::ElementsAre;
using testing::FloatEq;

TEST(SlidingWindow, KeepsTheLastValuesAndTheirStatistics) {
    SlidingWindow window;
    window.Resize(3);
    // Four values go into three places: the 4 overwrites the 1 in slot 0, and the position moves
    // on to slot 1, which now holds the oldest value.
    for (const float value : {1.0f, 2.0f, 3.0f, 4.0f}) window.Push(value);
    EXPECT_THAT(window.Storage(), ElementsAre(4.0f, 2.0f, 3.0f));
    EXPECT_EQ(window.Position(), 1);
    EXPECT_FLOAT_EQ(window.Sum(), 9.0f);
    EXPECT_FLOAT_EQ(window.Mean(), 3.0f);
    // The variance divides by the window length, not by one less: the squared distances of 2, 3
    // and 4 from 3 add up to 2, and 2 / 3 is expected.
    EXPECT_FLOAT_EQ(window.Variance(), 2.0f / 3.0f);
    // Any index wraps, also those past the far end that the last decisions reach for.
    for (const auto& [index, value] : {std::pair{0, 2.0f},
                                       {1, 3.0f},
                                       {2, 4.0f},
                                       {-1, 4.0f},
                                       {-3, 2.0f},
                                       {3, 2.0f},
                                       {5, 4.0f},
                                       {-4, 4.0f},
                                       {7, 3.0f}}) {
        // Index 0 is the oldest value and -1 the newest. The slot is position plus index, wrapped
        // to the length: for 5 it is (1 + 5) mod 3 = 0, which holds 4. Negative sums must wrap
        // upwards too, as for -3, where -2 becomes slot 1.
        EXPECT_EQ(window.At(index), value) << index;
    }
    window.Reset();
    EXPECT_EQ(window.Mean(), 0.0f);
    EXPECT_EQ(window.Variance(), 0.0f);
}

TEST(SlidingWindow, AddsTheNewValueBeforeTakingAwayTheOldOne) {
    // In single precision the order of the two steps decides how the running sum drifts.
    SlidingWindow window;
    // With 1e8 in the window and 3 pushed, floats near 1e8 are 8 apart, so adding first loses the
    // 3 and the sum ends at 0. Taking away first would give 3.
    window.Resize(5);
    std::vector<float> stored(5, 0.0f);
    float expected = 0.0f;
    float value = 0.3f;
    for (std::size_t i = 0; i < 1000; ++i) {
        value = std::fmod(value * 7.31f + 0.17f, 1000.0f);
        // Every third value is 10000 times larger, so big and small terms meet in the sum and
        // rounding really happens. With values of one size the two orders could agree by chance.
        const float pushed = i % 3 == 0 ? value * 1.0e4f : value;
        expected = expected + pushed;
        expected = expected - stored[i % 5];
        stored[i % 5] = pushed;
        window.Push(pushed);
        // The comparison is exact because the rounding itself is under test; a tolerance would
        // accept either order.
        ASSERT_EQ(window.Sum(), expected) << i;
    }
}

TEST(MedianNoiseEstimator, GatesOrMasksTheFrequencyMedianByTheTemporalOne) {
    // Bins 4..6 of 7 with a window of 3 bins, padded with a zero past the top.
    const std::vector<float> spectrum{0, 0, 0, 5, 1, 9, 2};
    // The frequency medians are 5, 2 and 2; with one frame the temporal medians are 1, 9, 2.
    const float masked = 2.0f * std::pow(2.0f / 11.0f, 5.0f);
    for (const auto& [combination, expected] :
         {std::pair{Combination::kGate, std::vector<float>{5, 0, 2}},
          {Combination::kSoftMask, std::vector<float>{5, masked, 2}}}) {
        MedianNoiseEstimator estimator;
        // The range starts at bin 4, yet its window reads bin 3 from the full spectrum: the median
        // of 5, 1, 9 is 5. At the top bin, 9, 2 and the padding zero give 2.
        estimator.Init(4, 3, 1, 3, SpectralEdge::kZeroPadded, combination);
        std::vector<float> out(3);
        // Where the frequency median reaches the temporal one, it passes in both modes: 5 against
        // 1, and 2 against 2, so equality counts. For 2 against 9 the gate gives 0, while the soft
        // mask scales by (2 / (2 + 9)) to the fifth power, leaving about 0.0004.
        estimator.Process(spectrum, out);
        EXPECT_THAT(out,
                    ElementsAre(FloatEq(expected[0]), FloatEq(expected[1]), FloatEq(expected[2])));
    }
}

TEST(MedianNoiseEstimator, ClampsItsWindowAtTheEdgesAndLagsByHalfItsTemporalWindow) {
    MedianNoiseEstimator estimator;
    // Bins 0..3 with a window of 5: the lower bins share the window 0..4.
    estimator.Init(0, 4, 3, 5, SpectralEdge::kClamped, Combination::kGate);
    const std::vector<float> spectrum{9, 1, 8, 2, 7, 3};
    // The output is filled with -1 beforehand, so the zeros expected after the first frame must
    // really have been written.
    std::vector<float> out(4, -1.0f);
    estimator.Process(spectrum, out);
    EXPECT_THAT(out, ElementsAre(0, 0, 0, 0)) << "the first frame of the window is silence";
    // With a temporal window of 3 the result belongs to the middle frame. After two pushes the
    // window holds silence and the spectrum twice, so the first spectrum is in the middle and its
    // temporal medians are the values themselves.
    estimator.Process(spectrum, out);
    // Frequency medians of bins 0..4 (three times) and 1..5: 7, 7, 7, 3. The temporal medians
    // of two equal frames are the values themselves, 9, 1, 8, 2, and gate them.
    EXPECT_THAT(out, ElementsAre(0, 7, 0, 3));
}

TEST(EventList, MergesNeighboursAndReleasesWhatNoLaterCandidateCanReach) {
    EventList events;
    events.SetMinDistance(6);
    // Two low onsets 6 frames apart merge to the higher-ranked; 7 apart they stay two.
    events.AddCandidate(EventKind::kLowOnset, {100, 0.2f, 1.0f});
    // Frame 106 wins over 100 through its rank of 2 against 1, not through being later. The
    // distance of 6 still merges, while 113 is 7 away from 106 and stays apart.
    events.AddCandidate(EventKind::kLowOnset, {106, 0.3f, 2.0f});
    events.AddCandidate(EventKind::kLowOnset, {113, 0.4f, 1.0f});
    events.Release(false);
    EXPECT_TRUE(events.Ready().empty()) << "no noise burst has come yet";

    // A noise burst just before a low onset: one event at the onset's frame, the larger strength.
    events.AddCandidate(EventKind::kNoiseBurst, {102, 0.9f, 0.8f});
    events.AddCandidate(EventKind::kNoiseBurst, {300, 0.1f, 0.8f});
    events.AddCandidate(EventKind::kLowOnset, {400, 0.5f, 1.0f});
    events.Release(false);
    EXPECT_TRUE(events.Ready().empty()) << "a later noise burst may still join frame 102";

    // These two lie far beyond the earlier candidates and settle the events at 106 and 113. Frames
    // 300 and later stay held.
    events.AddCandidate(EventKind::kLowOnset, {500, 0.5f, 1.0f});
    events.AddCandidate(EventKind::kNoiseBurst, {600, 0.5f, 1.0f});
    events.Release(false);
    ASSERT_EQ(events.Ready().size(), 2u);
    EXPECT_EQ(events.Ready()[0].frame, 106);
    EXPECT_EQ(events.Ready()[0].kind, EventKind::kBoth);
    EXPECT_EQ(events.Ready()[0].strength, 0.9f);
    EXPECT_EQ(events.Ready()[1].frame, 113);

    // Taking removes from the front, so 113 is first in line. The final release then hands out
    // everything still held, with both kinds merged into one order by frame.
    events.Take(1);
    events.Release(true);
    std::vector<int64_t> frames;
    for (const BeatEvent& event : events.Ready()) frames.push_back(event.frame);
    EXPECT_THAT(frames, ElementsAre(113, 300, 400, 500, 600));
}

TEST(BeatConfig, ScalesFramesAndBandsWithTheRate) {
    // The last two columns follow from the others in every row: `ring` is `window` plus half of
    // `t2`, rounded down, plus 1, and `start` is that half plus `r5`. At 48000 Hz the half of 33
    // is 16, giving 281 + 16 + 1 = 298 and 16 + 5 = 21.
    struct Row {
        int32_t rate, fft, window, b44, b160, b500, bw, top, r2, r3, r5, distance, s1, t1, s2, t2,
            ring, start;
    };
    // Doubling the transform with the rate keeps the width of a bin, so 8000 and 16000 Hz share
    // their rows, as do 44100 and 88200 Hz. The one difference is `top` at 8000 Hz: bin 128 is
    // half of 256, so the band stops one bin below it.
    for (const Row& row :
         {Row{8000, 256, 375, 1, 5, 16, 4, 127, 2, 4, 7, 8, 3, 21, 69, 45, 398, 29},
          Row{16000, 512, 375, 1, 5, 16, 4, 128, 2, 4, 7, 8, 3, 21, 69, 45, 398, 29},
          Row{44100, 2048, 259, 2, 7, 23, 6, 185, 2, 3, 5, 6, 5, 15, 99, 31, 275, 20},
          Row{88200, 4096, 259, 2, 7, 23, 6, 185, 2, 3, 5, 6, 5, 15, 99, 31, 275, 20},
          Row{48000, 2048, 281, 1, 6, 21, 5, 170, 2, 3, 5, 6, 5, 17, 91, 33, 298, 21}}) {
        const auto c = BeatConfig::ForRate(row.rate);
        // The configuration is optional, so it has to be checked before the fields are read.
        ASSERT_TRUE(c) << row.rate;
        EXPECT_EQ(
            std::vector({c->fftSize, c->window, c->lowFirstBin, c->lowLastBin, c->noiseFirstBin,
                         c->noiseBandWidth, c->noiseTopBin, c->degreePeakRange, c->energyRange,
                         c->noisePeakRange, c->minEventDistance, c->lowSpectralWindow,
                         c->lowTemporalWindow, c->noiseSpectralWindow, c->noiseTemporalWindow,
                         c->RingLength(), c->DecisionStart()}),
            std::vector({row.fft, row.window, row.b44, row.b160, row.b500, row.bw, row.top, row.r2,
                         row.r3, row.r5, row.distance, row.s1, row.t1, row.s2, row.t2, row.ring,
                         row.start}))
            << row.rate;
    }
}

TEST(CoreBeat, AnswersItsCodesAndFindsNothingInSilence) {
    const auto engine = CreateCoreBeat();
    const uint8_t byte = 0;
    EXPECT_EQ(engine->Process(&byte, 1), kNotInitialised);
    // The order matters: the last row is the one accepted, and the calls after the loop run on
    // that engine. A rate of 0 is a bad argument, while a plausible but unhandled rate or sample
    // width is unsupported.
    for (const auto& [rate, bits, channels, code] : {std::tuple{44100, 24, 2, kUnsupported},
                                                     {44100, 16, 0, kBadArgument},
                                                     {11025, 16, 1, kUnsupported},
                                                     {0, 16, 1, kBadArgument},
                                                     {48000, 16, 2, kOk}}) {
        EXPECT_EQ(engine->Init(rate, bits, channels), code) << rate << " " << bits;
    }
    EXPECT_EQ(engine->Process(&byte, -1), kBadArgument);

    const std::vector<int16_t> silence(2 * 48000 * 5);
    EXPECT_EQ(engine->Process(reinterpret_cast<const uint8_t*>(silence.data()),
                              static_cast<int32_t>(silence.size() * 2 + 3)),
              kOk);
    EXPECT_EQ(engine->Process(nullptr, 0), kOk);
    // Both outputs start at values other than 0, so the zeros below must have been written. The
    // null pointers ask for the counts without the results.
    int32_t count = 5;
    int32_t remaining = -1;
    EXPECT_EQ(engine->GetResult(nullptr, nullptr, nullptr, &count, &remaining), kOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(remaining, 0);
}

}  // namespace
}  // namespace sonavex::CoreBeat
