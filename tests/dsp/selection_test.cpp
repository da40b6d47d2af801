/*
 * Checks rank selection, counting and medians against a plain sort, for small and larger counts,
 * with and without negative values. Each check compares floats exactly, since selection returns
 * one of its inputs and computes nothing new.
 */
#include "dsp/selection.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <vector>

namespace sonavex::test {
namespace {

/// Values with ties, zeros, a denormal and the largest float among them, which is where ordering
/// by bit patterns or counting would go wrong.
std::vector<float> Values(std::size_t count, bool magnitudes, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(magnitudes ? 0.0f : -1.0f, 1.0f);
    // The repeated 0.5 makes ties likely even in short lists. Index 0 always takes one of these,
    // so the single-value case is always a special one.
    const float specials[] = {0.0f, FLT_MIN / 4, FLT_MAX, 0.5f, 0.5f};
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(i % 3 == 0 ? specials[random() % std::size(specials)] : level(random));
    return values;
}

TEST(Selection, AgreesWithSortingAtEveryRankAndCount) {
    for (const std::size_t count : {1, 2, 3, 8, 33, 100}) {
        for (const bool magnitudes : {true, false}) {
            SCOPED_TRACE(testing::Message() << count << (magnitudes ? " magnitudes" : " values"));
            const std::vector<float> values = Values(count, magnitudes, count);
            std::vector<float> sorted = values;
            std::ranges::sort(sorted);
            // For an even count this is the lower of the two middle values: index 3 of 8.
            const float lowerMedian = sorted[(count - 1) / 2];
            for (std::size_t rank = 0; rank < count; ++rank) {
                // A new copy for each rank, because the selection may reorder what it is given.
                std::vector<float> shuffled = values;
                EXPECT_EQ(SelectRank(shuffled, rank), sorted[rank]) << rank;
                // Counts strictly smaller values, so ties share an answer: in {0, 0.5, 0.5} both
                // ranks 1 and 2 give 1.
                EXPECT_EQ(CountBelow(sorted, sorted[rank]),
                          std::ranges::lower_bound(sorted, sorted[rank]) - sorted.begin());
            }
            std::vector<float> shuffled = values;
            EXPECT_EQ(LowerMedian(shuffled), lowerMedian);
            if (magnitudes) {
                EXPECT_EQ(LowerMedianOfMagnitudes(values), lowerMedian);
            }
        }
    }
}

}  // namespace
}  // namespace sonavex::test
