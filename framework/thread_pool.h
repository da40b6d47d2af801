#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sonavex {

class CThreadRunnable {
public:
    virtual ~CThreadRunnable() = default;
    /// The members of a group run this at the same time, and keep their work apart by index.
    virtual void Run(uint32_t param, uint32_t indexInGroup) = 0;
};

/// Workers that an effect reserves in groups. They are made on demand and sleep between runs.
/// The owner calls the pool from one thread at a time, and follows every Run with a Wait.
class CThreadPool {
public:
    CThreadPool();
    ~CThreadPool();

    /// Reserves `count` workers and returns the id of their group.
    uint32_t Acquire(uint32_t count);
    void Release(uint32_t groupId);
    void AddWorkers(uint32_t count);

    void Run(uint32_t groupId, CThreadRunnable* runnable, uint32_t param);
    /// Returns when the whole group is done, and rethrows the first exception of its members. A job
    /// that no worker has begun yet, or that has no thread at all, is run by the caller: for short
    /// jobs that is quicker than waiting for a thread to wake.
    void Wait(uint32_t groupId);

    uint32_t ProcessorCount() const { return m_processorCount; }
    uint32_t CountFree() const;
    uint32_t GetWorkerCount() const { return static_cast<uint32_t>(m_jobs.size()); }
    bool IsBusy(uint32_t groupId) const;
    bool SetPriority(uint32_t groupId, int32_t priority);

private:
    class CThreadPoolJob;

    template <typename Visitor>
    void ForEachJob(uint32_t groupId, Visitor visit) const;

    uint32_t m_processorCount;
    uint32_t m_nextGroupId = 0;
    std::vector<std::unique_ptr<CThreadPoolJob>> m_jobs;
};

}  // namespace sonavex
