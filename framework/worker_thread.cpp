/*
 * Starts, ends and prioritises a single thread around a caller's routine. Stopping relies on that
 * routine checking IsQuitting whenever its start event wakes it.
 */
#include "framework/worker_thread.h"

#include "platform/system/float_mode.h"
#include "platform/system/thread.h"

namespace sonavex {

int32_t CWorkerThread::Start(Routine routine, void* context) {
    Stop();
    m_thread = TryStartThread([this, routine, context] {
        const ScopedFlushToZero floatMode;
        m_threadId = CurrentThreadId();
        routine(context);
    });
    return m_thread.joinable() ? 0 : -1;
}

void CWorkerThread::Stop() {
    if (!m_thread.joinable()) return;
    // Set before the signal, so that the woken routine sees it; otherwise it could wait again and
    // the join would never return.
    m_quit = true;
    SignalStart();
    m_thread.join();
    m_quit = false;
    m_threadId = 0;
}

bool CWorkerThread::SetPriority(int32_t priority) {
    if (!m_thread.joinable()) return false;
    while (m_threadId == 0) std::this_thread::yield();
    return SetThreadPriority(m_threadId, priority);
}

}  // namespace sonavex
