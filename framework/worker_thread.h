#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/system/sync.h"

namespace sonavex {

/// One thread with a start event and a done event. Its routine waits for the start event, ends if
/// IsQuitting, works, signals the done event and waits again. It runs with flush-to-zero set.
class CWorkerThread {
public:
    using Routine = void (*)(void* context);

    CWorkerThread() = default;
    ~CWorkerThread() { Stop(); }

    /// 0, or -1 when the system refuses a thread.
    int32_t Start(Routine routine, void* context);
    /// Waits for the thread to end. Does nothing without one.
    void Stop();

    void SignalStart() { m_startEvent.Signal(); }
    void SignalDone() { m_doneEvent.Signal(); }
    bool WaitStart(uint32_t timeoutMs = kInfiniteTimeout) { return m_startEvent.Wait(timeoutMs); }
    bool WaitDone(uint32_t timeoutMs = kInfiniteTimeout) { return m_doneEvent.Wait(timeoutMs); }
    bool IsQuitting() const { return m_quit; }

    bool SetPriority(int32_t priority);

private:
    AutoResetEvent m_startEvent;
    AutoResetEvent m_doneEvent;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<uint32_t> m_threadId{0};  // 0 until the thread has begun
};

}  // namespace sonavex
