/*
 * Checks the stages of the remix analysis one at a time: chroma frames from samples, the
 * statistics of a series, the choice of maxima, and the plan made from lists of repeats. Each test
 * builds its own small input instead of chaining the stages, so a failure points to one of them.
 * The random planner test checks properties that hold for whatever RandomRepeats draws, while the
 * others compare with results worked out by hand.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <random>

#include "effects/music/remix/chroma_analyzer.h"
#include "effects/music/remix/peak_persistence.h"
#include "effects/music/remix/remix_planner.h"
#include "effects/music/remix/series_stats.h"
#include "tests/support/signals.h"

namespace sonavex::remix {
namespace {

constexpr uint32_t kAnalysisRate = 16000;

std::vector<ChromaFrame> FramesOf(const test::Signal& signal, std::size_t blockSamples) {
    CChromaAnalyzer analyser(kAnalysisRate, kAnalysisRate);
    for (std::size_t at = 0; at < signal.size(); at += blockSamples)
        analyser.Feed(test::Slice(signal, at, blockSamples));
    // The analyser ends with this call, so its frames are copied out.
    return {analyser.Frames().begin(), analyser.Frames().end()};
}

TEST(RemixChroma, FramesEvery80MsOf256MsWhateverTheBlocks) {
    // A frame spans 4096 samples (256 ms at 16000 Hz) and the next starts 1280 later (80 ms), so
    // the second is complete at 4096 + 1280 = 5376 samples and not at 5375.
    for (const auto& [samples, frames] :
         {std::pair<std::size_t, std::size_t>{4095, 0}, {4096, 1}, {5375, 1}, {5376, 2}}) {
        EXPECT_EQ(FramesOf(test::Signal(samples), samples + 1).size(), frames) << samples;
    }
    const test::Signal music = test::Music(test::Seconds(3, kAnalysisRate), kAnalysisRate)[0];
    const std::vector<ChromaFrame> whole = FramesOf(music, music.size());
    // Blocks of 1000 divide neither 4096 nor 1280, so frames end inside a block; 100000 exceeds
    // the 48000 samples and gives a single block.
    for (const std::size_t block : {1, 1000, 100000}) {
        const std::vector<ChromaFrame> pieces = FramesOf(music, block);
        ASSERT_EQ(pieces.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(pieces[i].chroma, whole[i].chroma);
    }
}

TEST(RemixChroma, ATonesClassIsOneAndSilenceIsFlagged) {
    const std::size_t samples = 4096;
    const ChromaFrame a = FramesOf(test::Sine(440.0, 0.5, samples, kAnalysisRate), samples)[0];
    EXPECT_FALSE(a.silent);
    // Classes count semitones up from C, which puts the A of 440 Hz at 9.
    EXPECT_EQ(a.chroma[9], 1.0f);
    for (std::size_t p = 0; p < kPitchClasses; ++p) {
        if (p != 9) {
            EXPECT_LT(a.chroma[p], 0.05f) << p;
        }
    }

    const ChromaFrame silence = FramesOf(test::Signal(samples), samples)[0];
    EXPECT_TRUE(silence.silent);
    EXPECT_EQ(silence.chroma, Chroma{});
}

TEST(RemixSeries, OtsuAndMovingAverageMatchTheirDefinitions) {
    // The index returned ends the lower group: 0.1 and 0.2 stand against 0.9 and 1.0, hence 1. A
    // result of 0 can mean a split after the first value or no split.
    EXPECT_EQ(SplitByOtsu(std::vector<float>{0.1f, 0.2f, 0.9f, 1.0f}).last, 1u);
    EXPECT_EQ(SplitByOtsu(std::vector<float>{0.1f, 0.8f, 0.9f, 1.0f}).last, 0u);
    EXPECT_EQ(SplitByOtsu(std::vector<float>{0.5f, 0.5f, 0.5f}).last, 0u) << "no split at all";
    EXPECT_EQ(SplitByOtsu(std::vector<float>{0.7f}).last, 0u);

    const std::vector<float> in = {1, 2, 3, 4, 5, 6};
    std::vector<float> out(in.size());
    // Near the ends the window shrinks to the values there are: out[0] is (1 + 2 + 3) / 3 = 2 and
    // out[1] is (1 + 2 + 3 + 4) / 4 = 2.5.
    MovingAverage(in, out, 5);
    EXPECT_THAT(out, testing::ElementsAre(2.0f, 2.5f, 3.0f, 4.0f, 4.5f, 5.0f));
}

TEST(RemixPersistence, PairsEachMaximumWithTheYoungerBasin) {
    // Minima 0 (at 0), 1 (at 2), 2 (at 4), 0.5 (at 6); maxima 3 (at 1), 5 (at 3), 4 (at 5).
    const std::vector<float> values = {0, 3, 1, 5, 2, 4, 0.5f};
    CPeakPersistence persistence;
    persistence.Run(values);
    // At 5 the basin of 2 meets that of 0.5 (persistence 2); at 1 that of 1 meets 0 (2); at 3
    // the basin of 0.5 meets that of 0 (4.5).
    EXPECT_THAT(persistence.SelectMaxima(0.0f), testing::ElementsAre(1, 5, 3));
    EXPECT_THAT(persistence.SelectMaxima(2.5f), testing::ElementsAre(3));
    // A single value has no two basins to meet, and the second run must drop the maxima of the
    // first.
    persistence.Run(std::vector<float>{1.0f});
    EXPECT_THAT(persistence.SelectMaxima(0.0f), testing::IsEmpty());
}

/// Random repeats of a song of 100 s at 1000 Hz: every exported record meets these bounds.
RepeatLists RandomRepeats(std::mt19937& random, int64_t total) {
    RepeatLists lists;
    std::uniform_int_distribution<int64_t> lagOf(500, 40000);
    for (auto* list : {&lists.primary, &lists.secondary}) {
        for (int i = 0; i < 12; ++i) {
            const int64_t lag = lagOf(random);
            // Starting no earlier than the lag keeps the earlier copy, at start - lag, inside the
            // song. Stopping 1000 before the end leaves room for the shortest length drawn below.
            const int64_t start = std::uniform_int_distribution<int64_t>(lag, total - 1000)(random);
            const int64_t length = std::uniform_int_distribution<int64_t>(
                1000, std::min<int64_t>(total - start, 30000))(random);
            list->push_back({start, lag, length, 0.5f});
        }
    }
    return lists;
}

TEST(RemixPlanner, EverySegmentLiesInTheSongAndAddsUpToThePlan) {
    constexpr int64_t kTotal = 100000;
    std::mt19937 random(7);
    int reached = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const RepeatLists repeats = RandomRepeats(random, kTotal);
        const RemixPlanner planner(repeats, kTotal, 500);
        const int64_t target = std::uniform_int_distribution<int64_t>(20000, 200000)(random);
        std::atomic<float> progress = 0.0f;
        // The variation cycles through 100, 50 and 0 from trial to trial.
        const std::vector<RemixSegment> plan =
            planner.Plan({target, 1000, static_cast<uint32_t>(100 - trial % 3 * 50)}, progress);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(progress.load(), 1.0f);
        int64_t length = 0;
        for (const RemixSegment& segment : plan) {
            ASSERT_GE(segment.length, 0) << trial;
            ASSERT_GE(segment.start, 0);
            ASSERT_LE(segment.start + segment.length, kTotal);
            length += segment.length;
        }
        // Random repeats need not allow every target, so a miss is counted and only more than half
        // of the trials must hit.
        reached += std::abs(length - target) <= 1000;
    }
    EXPECT_GT(reached, 150);
}

TEST(RemixPlanner, WithoutPrimaryRepeatsThereIsNoPlanAndOtherwiseAtLeastTheWholeSong) {
    std::atomic<float> progress = 0.0f;
    RepeatLists repeats;
    repeats.secondary.push_back({4000, 2000, 2000, 0.9f});
    EXPECT_THAT(RemixPlanner(repeats, 10000, 500).Plan({10000, 100, 100}, progress),
                testing::IsEmpty());
    // A lag of twice the distance or more never brings the length nearer.
    repeats.primary.push_back({4000, 2000, 2000, 0.9f});
    // One cut of 2000 would give 8000, which misses 9000 by 1000 just as the whole 10000 does, so
    // the song stays uncut.
    const auto plan = RemixPlanner(repeats, 10000, 500).Plan({9000, 100, 100}, progress);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].start, 0);
    EXPECT_EQ(plan[0].length, 10000);
    // Cutting the lag: the earlier stretch jumps forward to the matching point of the later one.
    const auto cut = RemixPlanner(repeats, 10000, 500).Plan({8000, 100, 100}, progress);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].start + cut[0].length + 2000, cut[1].start);
    EXPECT_EQ(cut[0].length + cut[1].length, 8000);
}

}  // namespace
}  // namespace sonavex::remix
