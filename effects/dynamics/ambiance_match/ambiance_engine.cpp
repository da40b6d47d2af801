/*
 * Cuts one channel into frames of 4096 samples that overlap by half, and either records
 * measurements of their spectra or turns spectra into audio with the learnt ambience. Process
 * queues its input, and each full frame then gives one entry in the store or one hop of output.
 * Generating takes the same path as filling, with a programme spectrum of zeros. At the end of a
 * pass Drain brings out the audio still queued, and Finish clears the stream and completes any
 * learning.
 */
#include "effects/dynamics/ambiance_match/ambiance_engine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::ambiance {

CAmbianceEngine::CAmbianceEngine(uint32_t rateHz)
    : m_rateHz(rateHz),
      m_window(numeric::HannWindow(kFrameLength)),
      m_windowGain(static_cast<float>(kFrameLength / numeric::Sum(m_window))),
      m_programmeFrame(kFrameLength),
      m_fillFrame(kFrameLength),
      m_mixer(m_window),
      m_tones(rateHz) {}

// Filling and generating differ only in the programme under the fill, so the stream goes on
// between them.
void CAmbianceEngine::SetMode(Mode mode) {
    if (mode == Mode::kLearn || m_mode == Mode::kLearn) ClearStream();
    m_mode = mode;
}

void CAmbianceEngine::SetGain(float gainDb) {
    m_gain = DbToGain(gainDb);
}

std::size_t CAmbianceEngine::OutputFrames(std::size_t inputFrames, bool draining) const {
    if (m_mode == Mode::kLearn) return 0;
    const std::size_t available = m_input.Size() + inputFrames;
    if (draining) return available;
    // Has to agree with the loop in Process: each full frame gives one hop, so 8192 queued samples
    // make 3 frames and 6144 samples of output.
    return available < kFrameLength ? 0 : (available / kHop - 1) * kHop;
}

std::size_t CAmbianceEngine::Process(std::span<const float> in, std::span<float> out) {
    // All of it first: with audio held back, the output runs ahead of this block's input.
    m_input.Push(in);
    std::size_t written = 0;
    for (; m_input.Size() >= kFrameLength; m_input.Drop(kHop)) {
        if (m_mode == Mode::kLearn) {
            TransformFrame();
            m_store.Append(m_analyser.Analyse(m_programme.Spectrum()));
        } else {
            const std::span<float> hop = out.subspan(written, kHop);
            SynthesiseFrame(hop);
            numeric::Clamp(hop, -1.0f, 1.0f, hop);
            written += kHop;
        }
    }
    return written;
}

void CAmbianceEngine::Drain(std::span<float> out) {
    // Taken before the zeros go in, which would be counted as audio too. After Process at most two
    // hops are owed, and one frame of zeros completes them.
    const std::size_t owed = OutputFrames(0, true);
    m_input.PushZeros(kFrameLength);
    std::array<float, kHop> hop;
    for (std::size_t written = 0; written < owed; written += kHop) {
        SynthesiseFrame(hop);
        std::copy_n(hop.begin(), std::min(kHop, owed - written), &out[written]);
        m_input.Drop(kHop);
    }
}

bool CAmbianceEngine::Finish() {
    ClearStream();
    if (m_mode == Mode::kLearn) return CompleteLearning();
    if (m_store.UsesFiles()) m_store = {};  // lets go of the folder
    return true;
}

void CAmbianceEngine::TransformFrame() {
    numeric::Multiply(m_input.View(), m_window, m_programmeFrame);
    m_programme.Forward(m_programmeFrame);
}

void CAmbianceEngine::SynthesiseFrame(std::span<float> hop) {
    if (m_mode == Mode::kFill) {
        TransformFrame();
    } else {
        std::ranges::fill(m_programme.Spectrum(), 0.0f);
    }
    m_filler.Replace(m_profile.bins, m_gain, m_programme.Spectrum(), m_fill.Spectrum());
    m_programme.Inverse(m_programmeFrame);
    m_fill.Inverse(m_fillFrame);
    m_mixer.Mix(m_programmeFrame, m_fillFrame, hop);
    m_tones.AddHop(m_profile.tones, m_gain * m_windowGain, hop);
}

bool CAmbianceEngine::CompleteLearning() {
    // The member is emptied first, so a failure also gives up the record and its hold on the
    // folder.
    FrameStore store = std::exchange(m_store, {});
    if (!store.FlushTempFiles()) return false;
    // A pass without one full frame, or with a profile already learnt, succeeds and changes
    // nothing.
    if (store.Frames() == 0 || !AwaitsLearning(m_profile)) return true;
    if (!Learn(store, m_rateHz, m_profile)) return false;
    m_filler.Reseed();
    return true;
}

void CAmbianceEngine::ClearStream() {
    m_input.Clear();
    m_mixer.Clear();
}

}  // namespace sonavex::ambiance
