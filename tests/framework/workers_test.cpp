/*
 * Exercises the thread pool by its group ids and worker counts, and the channel workers by running
 * a function once per channel. The channel tests set the number of channels first and then call
 * ForEachChannel, which has to return after the channels are done. A shared helper counts rounds
 * to show that the workers still function after an exception or without threads.
 */
#include <gmock/gmock.h>
#include <pthread.h>
#include <xmmintrin.h>

#include <latch>

#include "framework/channel_workers.h"

namespace sonavex::test {
namespace {

TEST(ThreadPool, ReusesReleasedWorkersAndWrapsItsGroupIds) {
    CThreadPool pool;
    EXPECT_EQ(pool.Acquire(2), 0u);
    EXPECT_EQ(pool.Acquire(2), 1u);
    pool.Release(0);
    // The group gets a new id but takes over the two released workers, so the count stays at 4.
    EXPECT_EQ(pool.Acquire(2), 2u);
    EXPECT_EQ(pool.GetWorkerCount(), 4u);
    // Empty groups use up the ids to 999999 without adding threads; the next id is 0 again.
    for (uint32_t id = 3; id < 1000000; ++id) pool.Acquire(0);
    EXPECT_EQ(pool.Acquire(0), 0u);
}

TEST(ChannelWorkers, ChannelsRunAtTheSameTimeAndWorkersFlushToZero) {
    ChannelWorkers workers;
    workers.SetChannels(4);
    std::latch together(4);
    workers.ForEachChannel([&](std::size_t channel) {
        // Each channel waits here for the other three, so running them one after another would
        // never finish.
        together.arrive_and_wait();
        EXPECT_TRUE(channel == 0 || _MM_GET_FLUSH_ZERO_MODE() == _MM_FLUSH_ZERO_ON);
    });
}

// Needs workers set to three channels. The counters are plain ints: this works because a channel
// touches its own element and one round ends before the next begins.
void ExpectEveryChannelOncePerRound(ChannelWorkers& workers) {
    std::vector<int> rounds(3);
    for (int i = 0; i < 5000; ++i)
        workers.ForEachChannel([&](std::size_t channel) { ++rounds[channel]; });
    EXPECT_THAT(rounds, testing::Each(5000));
}

TEST(ChannelWorkers, AnExceptionReachesTheCallerAndTheWorkersGoOn) {
    ChannelWorkers workers;
    workers.SetChannels(3);
    for (const std::size_t failing : {0, 2}) {
        EXPECT_THROW(workers.ForEachChannel([&](std::size_t channel) {
            if (channel == failing) throw std::bad_alloc();
        }),
                     std::bad_alloc);
    }
    ExpectEveryChannelOncePerRound(workers);
}

TEST(ChannelWorkers, TheCallerDoesTheWorkWhenNoThreadCanBeStarted) {
    pthread_attr_t usual, impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    // No address space can hold a stack of 2^60 bytes, so thread creation fails while these
    // attributes are the default.
    pthread_attr_setstacksize(&impossible, std::size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    ChannelWorkers workers;
    workers.SetChannels(3);
    // The default holds for the whole process and is restored as soon as the channels are set,
    // before the rounds run.
    pthread_setattr_default_np(&usual);
    ExpectEveryChannelOncePerRound(workers);
}

}  // namespace
}  // namespace sonavex::test
