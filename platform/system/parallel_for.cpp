#include "platform/system/parallel_for.h"

#include <algorithm>
#include <utility>

#include "platform/system/float_mode.h"
#include "platform/system/thread.h"

namespace sonavex {

ParallelFor::~ParallelFor() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_posted.notify_all();
    for (std::thread& helper : m_helpers) helper.join();
}

void ParallelFor::RunTurns(std::size_t count, void* context, Turn turn) {
    const std::size_t threads = std::min(count, m_maxThreads);
    if (threads > 1) StartHelpers(threads - 1);

    std::unique_lock lock(m_mutex);
    m_turn = turn;
    m_context = context;
    m_count = count;
    m_taken = m_done = 0;
    for (std::size_t i = 1; i < threads; ++i) m_posted.notify_one();
    // The caller never waits for a helper to wake, only for turns that one has begun.
    TakeTurns(lock);
    m_finished.wait(lock, [this] { return m_done == m_count; });
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void ParallelFor::StartHelpers(std::size_t count) {
    m_helpers.reserve(count);
    while (m_helpers.size() < count) {
        std::thread helper = TryStartThread([this] { Help(); });
        if (!helper.joinable()) return;
        m_helpers.push_back(std::move(helper));
    }
}

void ParallelFor::Help() {
    const ScopedFlushToZero floatMode;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_posted.wait(lock, [this] { return m_quit || m_taken < m_count; });
        if (m_quit) return;
        TakeTurns(lock);
        if (m_done == m_count) m_finished.notify_one();
    }
}

void ParallelFor::TakeTurns(std::unique_lock<std::mutex>& lock) {
    while (m_taken < m_count) {
        const std::size_t index = m_taken++;
        std::exception_ptr failure;
        lock.unlock();
        try {
            m_turn(m_context, index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (!m_failure) m_failure = std::move(failure);
        ++m_done;
    }
}

}  // namespace sonavex
