#include "effects/restoration/de_hiss/hiss_remover.h"

#include <algorithm>
#include <utility>

#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {

HissRemover::HissRemover(const FrameLayout& layout)
    : m_window(layout.window),
      m_framer(layout.bins),
      m_transform(layout),
      m_gate(layout.bins),
      m_imdct(layout.bins),
      m_waiting(layout.bins),
      m_frame(layout.frameLength),
      m_overlap(layout.bins) {}

void HissRemover::Feed(std::span<const float> samples, const Task& task) {
    m_framer.Feed(samples, [&](std::span<const float> frame) {
        ProcessFrame(frame, frame.size() / 2, task);
    });
}

void HissRemover::Finish(const Task& task) {
    m_framer.Flush(
        [&](std::span<const float> frame, std::size_t real) { ProcessFrame(frame, real, task); });
    SynthesizeWaitingFrame(task);
    m_gate.Reset();
}

void HissRemover::Reset() {
    m_framer.Reset();
    m_gate.Reset();
    m_waitingSamples = 0;
    std::ranges::fill(m_overlap, 0.0f);
}

void HissRemover::ProcessFrame(std::span<const float> frame, std::size_t realSamples,
                               const Task& task) {
    SynthesizeWaitingFrame(task);
    m_transform.Analyse(frame, m_waiting);
    m_waitingSamples = realSamples;
}

void HissRemover::SynthesizeWaitingFrame(const Task& task) {
    if (m_waitingSamples == 0) return;
    const std::span<const float> gains = m_gate.Update(m_waiting, task.profile, task.gate);
    if (task.givesRemovedPart) {
        for (std::size_t k = 0; k < gains.size(); ++k) m_waiting[k] *= 1.0f - gains[k];
    } else {
        numeric::Multiply(m_waiting, gains, m_waiting);
    }
    m_imdct.Process(m_waiting, m_frame);
    numeric::Multiply(m_frame, m_window, m_frame);

    const std::span<float> finished = task.output.Extend(std::exchange(m_waitingSamples, 0));
    numeric::Add(m_frame, m_overlap, finished);
    numeric::Clamp(finished, -1.0f, 1.0f, finished);
    std::ranges::copy(std::span(m_frame).last(m_overlap.size()), m_overlap.begin());
}

}  // namespace sonavex::dehiss
