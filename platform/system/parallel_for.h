#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sonavex {

/// Shares the turns of a loop between the calling thread and a few helper threads. The helpers
/// start when first needed, sleep between loops and end with the object. Waking one takes tens of
/// microseconds, so a turn should last longer than that.
class ParallelFor {
public:
    /// `maxThreads` counts the calling thread.
    explicit ParallelFor(std::size_t maxThreads) : m_maxThreads(maxThreads) {}
    ~ParallelFor();

    /// Calls `body(i)` for i = 0..count-1 in any order and returns when all are done. The first
    /// exception is rethrown here. One loop runs at a time.
    template <typename Body>
    void Run(std::size_t count, Body body) {
        RunTurns(count, &body,
                 [](void* context, std::size_t i) { (*static_cast<Body*>(context))(i); });
    }

private:
    using Turn = void (*)(void* context, std::size_t index);

    void RunTurns(std::size_t count, void* context, Turn turn);
    void StartHelpers(std::size_t count);
    void Help();
    void TakeTurns(std::unique_lock<std::mutex>& lock);

    std::size_t m_maxThreads;
    std::vector<std::thread> m_helpers;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::condition_variable m_finished;
    Turn m_turn = nullptr;
    void* m_context = nullptr;
    std::size_t m_count = 0;
    std::size_t m_taken = 0;
    std::size_t m_done = 0;
    std::exception_ptr m_failure;
    bool m_quit = false;
};

}  // namespace sonavex
