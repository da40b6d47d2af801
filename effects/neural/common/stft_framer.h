#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "platform/numeric/real_transform.h"

namespace sonavex::neural {

/// Turns a stream into Hann-windowed spectra, and spectra back into a stream by weighted
/// overlap-add. The hop that spectrum j gives lines up with hop j of the input. Nothing precedes
/// the first frame, so a stream fades in while the overlap is incomplete.
///
/// A spectrum is Bins() pairs of (real, imaginary), unscaled.
class CStftFramer {
public:
    /// How the overlap-added squared window is divided out.
    enum class Weighting { kPerSample, kByMean };

    CStftFramer(std::size_t frameSize, std::size_t hop,
                Weighting weighting = Weighting::kPerSample);

    std::size_t FrameSize() const { return m_window.size(); }
    std::size_t Hop() const { return m_weights.size(); }
    std::size_t Bins() const { return m_transform.Bins(); }

    /// The samples that wait to be framed; append to it.
    SampleQueue& Input() { return m_input; }
    bool HasFrame() const { return m_input.Size() >= FrameSize(); }
    /// Needs HasFrame, and moves on by one hop.
    void NextFrame(std::span<float> spectrum);

    /// Returns the next hop of output, valid until the next call of any operation.
    std::span<const float> OverlapAdd(std::span<const float> spectrum);

    void Reset();

private:
    numeric::RealTransform<float> m_transform;
    std::vector<float> m_window;
    std::vector<float> m_weights;
    SampleQueue m_input;
    numeric::AlignedVector<float> m_frame;
    std::vector<float> m_sums;  // the whole hops of one frame
};

}  // namespace sonavex::neural
