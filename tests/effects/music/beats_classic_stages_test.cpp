/*
 * Checks the stages behind the classic beat tracker one by one, with onset lists small enough to
 * work out by hand. Tempo induction groups the intervals between onsets into scored clusters, and
 * a beat agent follows onsets at one interval, forking a copy when an onset fits poorly. Agents
 * and their forks share beat histories, which are chained to their parents, so both the contents
 * and the release of such chains are tested. The Otsu threshold is tested alone, on plain lists of
 * numbers.
 */
#include <gmock/gmock.h>

#include <vector>

#include "effects/music/beat_detection/beat_agent.h"
#include "effects/music/beat_detection/otsu_threshold.h"
#include "effects/music/beat_detection/tempo_induction.h"

namespace sonavex::beats {
namespace {

std::vector<Onset> OnsetsAt(std::initializer_list<int64_t> timesMs) {
    std::vector<Onset> onsets;
    for (const int64_t timeMs : timesMs) onsets.push_back({1.0f, timeMs, 0});
    return onsets;
}

TEST(BeatAgent, AcceptsOnsetsInItsWindowAndForksWhenTheErrorIsLarge) {
    const Onset first{2.0f, 500, 0};
    const struct {
        int64_t onsetMs;
        std::size_t clones;
        int64_t intervalMs;
        float score;
        std::size_t length;
    } kCases[] = {
        {960, 1, 498, 2.0f + (1.0f - 40.0f / 49.8f * 0.5f), 2},  // early, by more than 20 ms
        {1010, 0, 500, 2.0f + (1.0f - 10.0f / 100.0f * 0.5f), 2},
        {940, 0, 500, 2.0f, 1},  // before the window
    };
    for (const auto& c : kCases) {
        BeatAgent agent(500, first, 0);
        std::vector<BeatAgent> clones;
        // The answer is whether the agent lives on, not whether it took the onset: it is true for
        // the rejected onset at 940 as well.
        EXPECT_TRUE(agent.Consider({1.0f, c.onsetMs, 0}, 1, true, clones));
        EXPECT_EQ(clones.size(), c.clones) << c.onsetMs;
        EXPECT_EQ(agent.IntervalMs(), c.intervalMs) << c.onsetMs;
        EXPECT_FLOAT_EQ(agent.Score(), c.score) << c.onsetMs;
        EXPECT_EQ(agent.History().Length(), c.length) << c.onsetMs;
        for (const BeatAgent& clone : clones) {
            EXPECT_EQ(clone.History().Entries(), std::vector<int64_t>{0}) << "it skips the onset";
            EXPECT_FLOAT_EQ(clone.Score(), 2.0f);
        }
    }
}

TEST(BeatAgent, RecordsMissedBeatsAndExpiresAfterFourSilentSeconds) {
    std::vector<BeatAgent> clones;
    BeatAgent agent(500, {1.0f, 0, 0}, 0);
    EXPECT_TRUE(agent.Consider({1.0f, 1500, 0}, 1, true, clones));
    // Entries of zero or more are onset indices; a negative entry is the time of a beat without an
    // onset. From 0 to 1500 ms at an interval of 500, the beats at 500 and 1000 are filled in that
    // way.
    EXPECT_EQ(agent.History().Entries(), (std::vector<int64_t>{0, -500, -1000, 1}));
    EXPECT_TRUE(agent.Consider({1.0f, 5500, 0}, 2, false, clones)) << "expiry off";
    // The gap since the accepted onset at 5500 ms is 4100 ms, just past the limit.
    EXPECT_FALSE(agent.Consider({1.0f, 9600, 0}, 3, true, clones));
}

TEST(BeatHistory, ForksShareTheirPastAndLongChainsAreReleasedWithoutRecursion) {
    std::vector<BeatAgent> clones;
    BeatAgent agent(500, {1.0f, 0, 0}, 0);
    // Every onset 30 ms late forks a clone; the clone keeps only the beats before the fork.
    for (int64_t i = 1; i <= 3; ++i) agent.Consider({1.0f, i * 530, 0}, i, false, clones);
    ASSERT_EQ(clones.size(), 3u);
    EXPECT_EQ(agent.History().Entries(), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(clones[1].History().Entries(), (std::vector<int64_t>{0, 1}));

    auto node = std::make_shared<BeatHistory>();
    for (int i = 0; i < 1'000'000; ++i) {
        // Each node adds one entry and becomes the parent of the next, so the length runs through
        // a chain of a million nodes.
        node->Append(i);
        node = std::make_shared<BeatHistory>(node, node->Length());
    }
    EXPECT_EQ(node->Length(), 1'000'000u);
    // Dropping the last pointer frees the whole chain. If each node released its parent from
    // inside its own destructor, the calls would nest a million deep and overflow the stack.
    node.reset();
}

TEST(TempoInduction, ClustersIntervalsOf300To1200Ms) {
    EXPECT_TRUE(InduceTempo(OnsetsAt({0, 1300})).empty());
    EXPECT_TRUE(InduceTempo(OnsetsAt({0, 299})).empty());
    for (const int64_t intervalMs : {300, 1200}) {
        const auto clusters = InduceTempo(OnsetsAt({0, intervalMs}));
        ASSERT_EQ(clusters.size(), 1u);
        EXPECT_EQ(clusters[0].IntervalMs(), intervalMs);
        EXPECT_EQ(clusters[0].score, 5) << "its own weight of 5";
    }
    // 0-500-1000: intervals 500, 500 and 1000; the 1000 cluster is twice 500 and scores 4 x 2.
    const auto clusters = InduceTempo(OnsetsAt({0, 500, 1000}));
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].IntervalMs(), 1000);
    EXPECT_EQ(clusters[0].score, 5 + 4 * 2);
    EXPECT_EQ(clusters[1].score, 5 * 2);
}

TEST(OtsuThreshold, SplitsWhereTheClassesDifferMost) {
    EXPECT_EQ(OtsuThreshold({}), 0.0);
    EXPECT_EQ(OtsuThreshold(std::vector<double>{3, 3, 3}), 3.0);
    // The low class is 1, 1, 2 and the high class 9, 10. The threshold is the smallest value of
    // the high class, so values equal to it belong above.
    EXPECT_EQ(OtsuThreshold(std::vector<double>{1, 9, 2, 10, 1}), 9.0);
}

}  // namespace
}  // namespace sonavex::beats
