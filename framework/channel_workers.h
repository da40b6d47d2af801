#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "framework/thread_pool.h"

namespace sonavex {

/// The per-channel fork and join. The calling thread takes channel 0 itself instead of sleeping;
/// every further channel has a worker.
class ChannelWorkers {
public:
    void SetChannels(std::size_t channels) {
        m_channels = 0;
        m_pool.Release(m_group);
        m_group = m_pool.Acquire(channels > 0 ? static_cast<uint32_t>(channels - 1) : 0);
        m_channels = channels;
    }

    /// Calls `work(channel)` for all channels at once and returns when all are done. An exception
    /// of any of them is rethrown here.
    template <typename Work>
    void ForEachChannel(Work work) {
        if (m_channels == 0) return;
        Runnable<Work> runnable(work);
        m_pool.Run(m_group, &runnable, 0);
        std::exception_ptr failure;
        try {
            work(std::size_t{0});
        } catch (...) {
            failure = std::current_exception();
        }
        m_pool.Wait(m_group);
        if (failure) std::rethrow_exception(failure);
    }

private:
    template <typename Work>
    class Runnable final : public CThreadRunnable {
    public:
        explicit Runnable(Work& work) : m_work(work) {}
        void Run(uint32_t, uint32_t indexInGroup) override {
            m_work(std::size_t{indexInGroup} + 1);
        }

    private:
        Work& m_work;
    };

    CThreadPool m_pool;
    uint32_t m_group = 0;
    std::size_t m_channels = 0;
};

}  // namespace sonavex
