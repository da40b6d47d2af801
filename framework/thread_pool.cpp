/*
 * Runs one runnable on a reserved group of workers, with the waiting caller helping out. Acquire
 * marks free jobs with a group id, Run posts the work to them, and Wait claims what no worker has
 * started before it waits for the rest. An atomic flag in each job settles who executes it, so a
 * post is executed once. Jobs stay in the pool after Release and are reused by later groups.
 */
#include "framework/thread_pool.h"

#include <atomic>
#include <exception>
#include <utility>

#include "framework/worker_thread.h"
#include "platform/system/machine.h"

namespace sonavex {
namespace {

constexpr uint32_t kNoGroup = 0xFFFFFFFF;
// Ids wrap from 999999 to 0 and so never reach kNoGroup.
constexpr uint32_t kGroupIdCount = 1000000;

}  // namespace

/// A worker and the work posted to it, which goes to whoever claims it first.
class CThreadPool::CThreadPoolJob {
public:
    // The result is not needed: if no thread starts, a posted job stays unclaimed until Wait runs
    // it on the caller.
    CThreadPoolJob() { m_worker.Start(ThreadPoolWorkerProc, this); }

    void Post(CThreadRunnable* runnable, uint32_t param, uint32_t indexInGroup) {
        m_runnable = runnable;
        m_param = param;
        m_indexInGroup = indexInGroup;
        m_awaitsWorker = true;
        // Set after the fields above, because a worker still awake from an earlier signal may
        // claim the job at once and read them.
        m_unclaimed = true;
        m_worker.SignalStart();
    }

    void RunHereIfUnclaimed() {
        if (m_unclaimed.exchange(false)) {
            // The worker will not signal a job that it did not claim, so Finish must not wait for
            // it.
            m_awaitsWorker = false;
            Execute();
        }
    }

    std::exception_ptr Finish() {
        if (std::exchange(m_awaitsWorker, false)) m_worker.WaitDone();
        return std::exchange(m_failure, nullptr);
    }

    bool IsRunning() const { return m_running; }
    bool SetPriority(int32_t priority) { return m_worker.SetPriority(priority); }

    uint32_t groupId = kNoGroup;

private:
    static void ThreadPoolWorkerProc(void* context) {
        CThreadPoolJob& job = *static_cast<CThreadPoolJob*>(context);
        while (job.m_worker.WaitStart() && !job.m_worker.IsQuitting()) {
            // The caller may have taken the job already, leaving only its start signal. Signalling
            // done here would let a later Finish return too early.
            if (!job.m_unclaimed.exchange(false)) continue;
            job.Execute();
            job.m_worker.SignalDone();
        }
    }

    void Execute() {
        m_running = true;
        try {
            m_runnable->Run(m_param, m_indexInGroup);
        } catch (...) {
            // An exception leaving the thread's routine would end the process, so it is kept for
            // Finish to hand to the waiting caller.
            m_failure = std::current_exception();
        }
        m_running = false;
    }

    CThreadRunnable* m_runnable = nullptr;
    uint32_t m_param = 0;
    uint32_t m_indexInGroup = 0;
    bool m_awaitsWorker = false;  // the owner's alone
    std::atomic<bool> m_unclaimed{false};
    std::atomic<bool> m_running{false};
    std::exception_ptr m_failure;
    CWorkerThread m_worker;  // last, so that the thread ends before what it uses
};

CThreadPool::CThreadPool() : m_processorCount(sonavex::ProcessorCount()) {}

CThreadPool::~CThreadPool() = default;

template <typename Visitor>
void CThreadPool::ForEachJob(uint32_t groupId, Visitor visit) const {
    for (const auto& job : m_jobs) {
        if (job->groupId == groupId) visit(*job);
    }
}

uint32_t CThreadPool::Acquire(uint32_t count) {
    if (const uint32_t free = CountFree(); free < count) AddWorkers(count - free);
    const uint32_t groupId = std::exchange(m_nextGroupId, (m_nextGroupId + 1) % kGroupIdCount);
    uint32_t reserved = 0;
    // With two free jobs and a count of five, three were added above, and all five are taken here.
    // Any surplus free jobs keep kNoGroup.
    ForEachJob(kNoGroup, [&](CThreadPoolJob& job) {
        if (reserved++ < count) job.groupId = groupId;
    });
    return groupId;
}

void CThreadPool::Release(uint32_t groupId) {
    ForEachJob(groupId, [](CThreadPoolJob& job) { job.groupId = kNoGroup; });
}

void CThreadPool::AddWorkers(uint32_t count) {
    // Each job is allocated on its own because its thread holds its address, which must survive
    // growth of the vector.
    for (uint32_t i = 0; i < count; ++i) m_jobs.push_back(std::make_unique<CThreadPoolJob>());
}

void CThreadPool::Run(uint32_t groupId, CThreadRunnable* runnable, uint32_t param) {
    uint32_t indexInGroup = 0;
    ForEachJob(groupId, [&](CThreadPoolJob& job) { job.Post(runnable, param, indexInGroup++); });
}

void CThreadPool::Wait(uint32_t groupId) {
    // A separate first pass lets the caller work through unclaimed jobs while the workers are
    // busy, instead of blocking on the first one.
    ForEachJob(groupId, [](CThreadPoolJob& job) { job.RunHereIfUnclaimed(); });
    std::exception_ptr firstFailure;
    ForEachJob(groupId, [&](CThreadPoolJob& job) {
        // Finish is called for every member even after a failure, so none is still using the
        // runnable when the exception leaves. Later failures are dropped.
        if (std::exception_ptr failure = job.Finish(); !firstFailure) firstFailure = failure;
    });
    if (firstFailure) std::rethrow_exception(firstFailure);
}

uint32_t CThreadPool::CountFree() const {
    uint32_t count = 0;
    ForEachJob(kNoGroup, [&](const CThreadPoolJob&) { ++count; });
    return count;
}

// Posted work that nobody has begun does not count as busy.
bool CThreadPool::IsBusy(uint32_t groupId) const {
    bool busy = false;
    ForEachJob(groupId, [&](const CThreadPoolJob& job) { busy |= job.IsRunning(); });
    return busy;
}

bool CThreadPool::SetPriority(uint32_t groupId, int32_t priority) {
    bool succeeded = true;
    // `&=` does not short-circuit, so the remaining workers are still tried after one fails.
    ForEachJob(groupId, [&](CThreadPoolJob& job) { succeeded &= job.SetPriority(priority); });
    return succeeded;
}

}  // namespace sonavex
