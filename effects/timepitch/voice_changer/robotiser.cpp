/*
 * Flattens a voice into a buzz by cutting one channel into half-overlapping windowed frames and
 * rebuilding each from its magnitudes alone. Process queues input and runs ProcessFrame whenever a
 * whole window waits, then drops one hop. Between calls the state is the queued input and m_tail,
 * half a frame still to be overlapped, and Reset clears both.
 */
#include "effects/timepitch/voice_changer/robotiser.h"

#include <algorithm>

#include "effects/timepitch/voice_morpher/frame_size.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::voice {
namespace {

// Just over 1024 frames at 44.1 kHz (1024.002), so a slightly smaller value would halve the
// transform there.
constexpr double kFrameSeconds = 0.02322;

}  // namespace

CVoiceStage::CVoiceStage(uint32_t sampleRate)
    : m_window(numeric::HannWindow(TransformSizeWithin(kFrameSeconds, sampleRate))),
      m_hop(m_window.size() / 2),
      m_overlapGain(m_hop),
      m_transform(m_window.size()),
      m_frame(m_window.size()),
      m_spectrum(m_window.size() + 2),
      m_magnitudes(m_transform.Bins()),
      m_tail(m_hop) {
    for (std::size_t i = 0; i < m_hop; ++i) {
        const float rising = m_window[i];
        const float falling = m_window[i + m_hop];
        m_overlapGain[i] = 1.0f / (rising * rising + falling * falling);
    }
}

void CVoiceStage::Process(std::span<const float> input, SampleQueue& output) {
    for (m_input.Push(input); m_input.Size() >= m_window.size(); m_input.Drop(m_hop))
        ProcessFrame(m_input.View(), output.Extend(m_hop));
}

void CVoiceStage::ProcessFrame(std::span<const float> samples, std::span<float> hop) {
    numeric::Multiply(samples, m_window, m_frame);
    m_transform.Forward(m_frame, m_spectrum);
    numeric::Magnitude(m_spectrum, m_magnitudes);
    // With no imaginary parts, all the cosines peak together at index 0.
    for (std::size_t k = 0; k < m_magnitudes.size(); ++k) {
        m_spectrum[2 * k] = m_magnitudes[k];
        m_spectrum[2 * k + 1] = 0.0f;
    }
    m_transform.Inverse(m_spectrum, m_frame);

    // The pulse is at index 0; taking the halves in reverse puts it under the top of the window.
    numeric::AddProduct(std::span(m_frame).last(m_hop), m_window, m_tail);
    numeric::Multiply(m_tail, m_overlapGain, hop);
    // Overwrites the tail, so it must follow the output above. The frame's first half waits here
    // for the next hop.
    numeric::Multiply(m_frame, std::span(m_window).last(m_hop), m_tail);
}

void CVoiceStage::Reset() {
    m_input.Clear();
    std::ranges::fill(m_tail, 0.0f);
}

}  // namespace sonavex::voice
