#pragma once

#include <atomic>

namespace sonavex::remix {

/// The progress of a long analysis and the request to stop it, both of which another thread may
/// touch at any time. Relaxed order suffices: neither guards other data.
class AnalysisControl {
public:
    float Progress() const { return m_progress.load(std::memory_order_relaxed); }
    void SetProgress(float share) { m_progress.store(share, std::memory_order_relaxed); }

    void RequestAbort() { m_abort.store(true, std::memory_order_relaxed); }
    bool AbortRequested() const { return m_abort.load(std::memory_order_relaxed); }
    void ClearAbort() { m_abort.store(false, std::memory_order_relaxed); }

private:
    std::atomic<float> m_progress{0.0f};
    std::atomic<bool> m_abort{false};
};

}  // namespace sonavex::remix
