#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sonavex {

/// A lock that its holder may enter again.
using CriticalSection = std::recursive_mutex;
using CAutoLock = std::lock_guard<CriticalSection>;

inline constexpr uint32_t kInfiniteTimeout = 0xFFFFFFFF;

/// Releases one waiter per signal. Signals do not add up: two before a wait count as one.
class AutoResetEvent {
public:
    void Signal() {
        {
            const std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_changed.notify_one();
    }

    /// False when the time ran out.
    bool Wait(uint32_t timeoutMs = kInfiniteTimeout) {
        std::unique_lock lock(m_mutex);
        const auto signalled = [this] { return m_signalled; };
        if (timeoutMs == kInfiniteTimeout) {
            m_changed.wait(lock, signalled);
        } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled)) {
            return false;
        }
        m_signalled = false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace sonavex
