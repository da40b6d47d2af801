#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/restoration/de_hiss/frame_layout.h"
#include "effects/restoration/de_hiss/spectral_gate.h"
#include "effects/restoration/noise_common/overlap_framer.h"

namespace sonavex::dehiss {

/// Gates one channel in the MDCT domain. Output sample i belongs to input sample i and comes two
/// to three hops later, clamped to -1..1. A stream's first hop has no frame before it to cancel its
/// aliasing.
class HissRemover {
public:
    /// What to do with the frames of one block.
    struct Task {
        std::span<const float> profile;
        const GateSettings& gate;
        bool givesRemovedPart;
        SampleQueue& output;
    };

    /// The layout must outlive the remover.
    explicit HissRemover(const FrameLayout& layout);

    void Feed(std::span<const float> samples, const Task& task);
    /// Gives all that is held. The next sample starts a new stream.
    void Finish(const Task& task);
    void Reset();

private:
    void ProcessFrame(std::span<const float> frame, std::size_t realSamples, const Task& task);
    void SynthesizeWaitingFrame(const Task& task);

    std::span<const float> m_window;
    OverlapFramer m_framer;
    FrameTransform m_transform;
    SpectralGate m_gate;
    FastImdct m_imdct;

    // Each frame waits for the next one before it is gated.
    std::vector<float> m_waiting;
    std::size_t m_waitingSamples = 0;
    std::vector<float> m_frame;
    std::vector<float> m_overlap;
};

}  // namespace sonavex::dehiss
