#include "effects/timepitch/voice_morpher/pitch_tracker.h"

#include <algorithm>
#include <cmath>

namespace sonavex::voice {
namespace {

constexpr float kJumpHz = 30.0f;
constexpr float kAllowancePerFrameHz = 3.3333333f;  // the voice moves on while it is out of sight

}  // namespace

float MedianOf(std::span<float> values) {
    if (values.empty()) return 0.0f;
    std::ranges::sort(values);
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2.0f;
}

float PitchTracker::Track(float pitchHz) {
    std::shift_left(m_historyHz.begin(), m_historyHz.end(), 1);
    m_historyHz.back() = pitchHz;
    if (m_referenceHz == 0.0f) m_referenceHz = pitchHz;

    const float limitHz = kJumpHz + kAllowancePerFrameHz * static_cast<float>(m_rejected);
    if (std::abs(pitchHz - m_referenceHz) <= limitHz) {
        BridgeRejectedFrames();
        m_referenceHz = pitchHz;
        m_rejected = 0;
    } else if (++m_rejected == kHistoryLength) {
        auto sorted = m_historyHz;
        m_referenceHz = MedianOf(sorted);
        m_rejected = 0;
    }
    return m_historyHz.front();
}

void PitchTracker::BridgeRejectedFrames() {
    const std::span run = std::span(m_historyHz).last(m_rejected + 1);
    // Frames that lead smoothly up to the newest were right after all.
    std::size_t wrong = m_rejected;
    while (wrong > 0 && std::abs(run[wrong] - run[wrong - 1]) < kJumpHz) --wrong;

    const float stepHz = (run.back() - m_referenceHz) / static_cast<float>(run.size());
    for (std::size_t i = 0; i < wrong; ++i)
        run[i] = m_referenceHz + static_cast<float>(i + 1) * stepHz;
}

}  // namespace sonavex::voice
