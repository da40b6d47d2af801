#include "effects/restoration/de_hiss/frame_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/pcm.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {
namespace {

constexpr double kFrameSeconds = 0.08533;

/// The squares of its two halves add up to 1.
std::vector<float> PowerSineWindow(std::size_t length) {
    std::vector<float> window(length);
    for (std::size_t n = 0; n < length; ++n) {
        const double sine = std::sin((static_cast<double>(n) + 0.5) * std::numbers::pi /
                                     static_cast<double>(length));
        window[n] = static_cast<float>(std::sin(std::numbers::pi / 2 * sine * sine));
    }
    return window;
}

}  // namespace

std::size_t FrameLengthFor(uint32_t sampleRate) {
    return std::bit_ceil(static_cast<std::size_t>(std::ceil(sampleRate * kFrameSeconds)));
}

FrameLayout::FrameLayout(uint32_t rate)
    : sampleRate(rate),
      frameLength(FrameLengthFor(rate)),
      bins(frameLength / 2),
      window(PowerSineWindow(frameLength)),
      profileReference(std::abs(CalibrationCoefficients(*this)[0])) {}

std::size_t FrameLayout::FrequencyToBin(float frequencyHz) const {
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(frameLength);
    return TruncateSaturating((frequencyHz - std::min(binHz / 2, frequencyHz)) / binHz, 0,
                              INT32_MAX);
}

void FrameTransform::Analyse(std::span<const float> frame, std::span<float> coefficients) {
    numeric::Multiply(frame, m_window, m_windowed);
    m_mdct.Forward(m_windowed, coefficients);
}

std::vector<float> CalibrationCoefficients(const FrameLayout& layout) {
    std::vector<float> coefficients(layout.bins);
    Mdct(layout.frameLength).Forward(layout.window, coefficients);
    return coefficients;
}

}  // namespace sonavex::dehiss
