/*
 * Checks that a ParallelFor visits each index once, can be reused for counts from zero to 1000,
 * and still works after a turn has thrown.
 */
#include "platform/system/parallel_for.h"

#include <gmock/gmock.h>

#include <latch>
#include <stdexcept>
#include <vector>

namespace sonavex {
namespace {

TEST(ParallelFor, TakesEveryTurnOnce) {
    ParallelFor loop(3);
    for (const std::size_t count : {0, 1, 2, 1000, 3}) {
        std::vector<int> turns(count);
        loop.Run(count, [&](std::size_t i) { ++turns[i]; });
        EXPECT_THAT(turns, testing::Each(1));
    }
}

TEST(ParallelFor, RunsTurnsAtTheSameTimeAndHandsOverTheirException) {
    ParallelFor loop(3);
    // Each turn waits here until three have arrived, so running them one after another would hang.
    std::latch allBegun(3);
    const auto meetAndFail = [&](std::size_t i) {
        allBegun.arrive_and_wait();
        if (i == 2) throw std::range_error("turn");
    };
    EXPECT_THROW(loop.Run(3, meetAndFail), std::range_error);
    EXPECT_NO_THROW(loop.Run(3, [](std::size_t) {}));
}

}  // namespace
}  // namespace sonavex
