/*
 * Turns windowed samples into a spectrum whose phases refer to the middle of the window, and
 * spectra into levels in decibels.
 */
#include "effects/timepitch/voice_morpher/zero_phase_spectrum.h"

#include <algorithm>
#include <numbers>

#include "effects/timepitch/voice_morpher/blackman_harris.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::voice {

void MeasureLevels(std::span<const float> spectrum, std::span<float> levelsDb) {
    constexpr float kFloorPower = 1e-15f;
    constexpr float kDbPerNeper = 10.0f / std::numbers::ln10_v<float>;
    // levelsDb serves as the working buffer throughout, holding powers, then logarithms, then
    // decibels.
    numeric::Power(spectrum, levelsDb);
    // In this order of arguments a NaN becomes the floor too.
    for (float& power : levelsDb) power = std::max(kFloorPower / 2.0f, power);
    numeric::Log(levelsDb, levelsDb);
    // The floored power, 5e-16, comes to about -153 dB, so this step settles silence at exactly
    // kFloorDb.
    for (float& level : levelsDb) level = std::max(kFloorDb, kDbPerNeper * level);
}

ZeroPhaseSpectrum::ZeroPhaseSpectrum(std::size_t windowLength, std::size_t transformSize)
    : m_window(BlackmanHarrisWindow(windowLength)),
      m_transform(transformSize),
      m_frame(transformSize) {}

void ZeroPhaseSpectrum::Analyse(std::span<const float> samples, std::span<float> spectrum) {
    const std::size_t half = m_window.size() / 2;
    numeric::Multiply(samples, m_window, std::span(m_frame).last(half));
    // With a window of 4 and a transform of 8, samples 2 and 3 go to slots 0 and 1, samples 0 and
    // 1 to slots 6 and 7, and slots 2 to 5 stay zero.
    numeric::Multiply(samples.subspan(half), Window().last(half), std::span(m_frame).first(half));
    m_transform.Forward(m_frame, spectrum);
}

}  // namespace sonavex::voice
