#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "platform/numeric/real_transform.h"

namespace sonavex::voice {

/// The robot voice of one channel. With its phases removed every frame becomes a single pulse, so
/// the voice buzzes at the rate of the frames: 94 Hz at 48 kHz.
class CVoiceStage {
public:
    explicit CVoiceStage(uint32_t sampleRate);

    /// An upper bound of the frames that the stage holds back, plus `extra`.
    std::size_t GetDelay(std::size_t extra) const { return extra + 2 * m_window.size(); }
    /// Makes room, once, for input that arrives `frames` at a time.
    void Reserve(std::size_t frames) { m_input.Reserve(frames + m_window.size()); }

    /// Appends one hop for each frame that the input so far completes.
    void Process(std::span<const float> input, SampleQueue& output);
    void Reset();

private:
    void ProcessFrame(std::span<const float> samples, std::span<float> hop);

    std::vector<float> m_window;
    std::size_t m_hop;
    std::vector<float> m_overlapGain;  ///< Undoes the two windows of both overlapping frames.
    numeric::RealTransform<float> m_transform;

    SampleQueue m_input;
    numeric::AlignedVector<float> m_frame;
    numeric::AlignedVector<float> m_spectrum;
    std::vector<float> m_magnitudes;
    std::vector<float> m_tail;
};

}  // namespace sonavex::voice
