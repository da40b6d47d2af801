#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/numeric/real_transform.h"

namespace sonavex {

/// Finds phases for frames of magnitudes such that their Hann-windowed inverse transforms
/// overlap-add into a consistent signal (Griffin-Lim iteration with momentum).
class CDftFrame {
public:
    using Frames = std::vector<std::vector<float>>;

    /// The last `historyLength` spectra of a batch take part in the next, so that batches join.
    CDftFrame(std::size_t size, std::size_t hop, std::size_t historyLength);

    /// Every frame holds at least size / 2 + 1 values. `phases` is the starting point, one frame
    /// per frame of magnitudes, or empty for a repeatable random start; it receives the result.
    /// `alpha` is the momentum. Without frames nothing happens.
    void ReconstructPhase(const Frames& magnitudes, Frames& phases, int iterations, float alpha);

    void ClearHistory() { m_historyCount = 0; }

private:
    std::span<float> Row(numeric::AlignedVector<float>& table, std::size_t frame) const {
        return std::span(table).subspan(frame * m_rowStride, 2 * m_transform.Bins());
    }
    std::span<float> Target(std::size_t frame) {
        return Row(m_targets, frame).first(m_transform.Bins());
    }

    void LoadBatch(const Frames& magnitudes, const Frames& phases);
    void UpdateEnvelope(std::size_t frames);
    void Synthesise(std::size_t frames);
    void Project(std::size_t frames, float momentum);
    void KeepHistory(std::size_t frames);

    numeric::RealTransform<float> m_transform;
    std::vector<float> m_window;
    std::size_t m_hop;
    std::size_t m_historyLength;
    std::size_t m_historyCount = 0;  // the first rows of m_spectra
    std::size_t m_rowStride;

    numeric::AlignedVector<float> m_spectra;
    numeric::AlignedVector<float> m_targets;
    numeric::AlignedVector<float> m_projections;
    numeric::AlignedVector<float> m_frame;
    std::vector<float> m_envelope;  // the overlap-added squared window, 1 where that is 0
    std::vector<float> m_signal;
};

}  // namespace sonavex
