#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "platform/numeric/real_transform.h"

namespace sonavex::voice {

/// Moves the spectral envelope of one channel up by a factor of three and leaves the pitch alone.
/// Each frame keeps its level, and the overlap of the frames is divided out, so the stream does
/// too.
class CVoiceSpectralEngine {
public:
    explicit CVoiceSpectralEngine(uint32_t sampleRate);

    /// An upper bound of the frames that the engine holds back, plus `extra`.
    std::size_t GetDelay(std::size_t extra) const { return extra + 2 * m_window.size(); }
    /// Makes room, once, for input that arrives `frames` at a time.
    void Reserve(std::size_t frames) { m_input.Reserve(frames + m_window.size()); }

    /// Appends one hop for each frame that the input so far completes.
    void Process(std::span<const float> input, SampleQueue& output);
    void Reset();

private:
    void ProcessFrame(std::span<const float> samples);
    void MeasureCepstrum();
    void MeasureEnvelope();
    void MoveEnvelope();

    std::vector<float> m_window;
    std::size_t m_hop;
    /// The share of each frame's sum that its hop gives out: a hop over the window's sum.
    float m_overlapGain;
    std::size_t m_shortestPeriod;
    std::size_t m_lifterMargin;
    numeric::RealTransform<float> m_transform;

    SampleQueue m_input;
    numeric::AlignedVector<float> m_frame;
    numeric::AlignedVector<float> m_spectrum;
    numeric::AlignedVector<float> m_logSpectrum;
    numeric::AlignedVector<float> m_cepstrum;
    std::vector<float> m_perBin;  ///< Log magnitudes, then gains.
    std::vector<float> m_overlap;
};

}  // namespace sonavex::voice
