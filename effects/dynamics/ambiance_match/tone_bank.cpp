/*
 * Renders steady sines and adds them to a hop. AddHop starts its tones from one shared clock and
 * moves it on once they are rendered, so it must run once per hop for the phases to join up.
 */
#include "effects/dynamics/ambiance_match/tone_bank.h"

#include <algorithm>
#include <numbers>

#include "platform/numeric/vector_math.h"

namespace sonavex::ambiance {

void ToneBank::AddHop(std::span<const Tone> tones, float gain, std::span<float> hop) {
    if (tones.empty()) return;
    for (const Tone& tone : tones) {
        if (tone.frequencyHz == 0) continue;
        RenderWave(tone.frequencyHz);
        numeric::AddScaled(m_wave, std::min(tone.amplitude * gain, 1.0f), hop);
    }
    // Tones have whole frequencies in hertz and so complete whole turns in a second, which makes
    // this wrap inaudible.
    m_clock = (m_clock + kHop) % m_rateHz;
}

void ToneBank::RenderWave(int32_t frequencyHz) {
    // Phases count in steps of one turn over the rate.
    const auto radiansPerStep =
        static_cast<float>(2.0 * std::numbers::pi / static_cast<double>(m_rateHz));
    // Folds negative or too high frequencies into 0 to rate - 1, so that one subtraction per
    // sample is enough below. At 48000 Hz, 440 Hz with the clock at 1000 starts at step 8000, a
    // sixth of a turn.
    const int64_t stepsPerSample = (frequencyHz % m_rateHz + m_rateHz) % m_rateHz;
    auto steps = static_cast<int64_t>(m_clock * stepsPerSample % m_rateHz);
    for (float& phase : m_wave) {
        phase = static_cast<float>(steps) * radiansPerStep;
        steps += stepsPerSample;
        if (steps >= m_rateHz) steps -= m_rateHz;
    }
    numeric::Sin(m_wave, m_wave);
}

}  // namespace sonavex::ambiance
