/*
 * Builds notches as biquads and runs them either as a cascade at multiples of a fundamental or as
 * one direct-form section. Both forms get their taps from the same two functions, so width and
 * depth follow one rule. Filter state carries over from one call of Process to the next, so a
 * stream must arrive in order.
 */
#include "effects/restoration/dehum/notch_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace sonavex::dehum {
namespace {

constexpr double kHighestFundamental = 0.488;

numeric::BiquadTaps NotchTaps(double centre, double gain) {
    // At 0 Hz numerator and denominator both sum to 2 * gain + middle, so a constant level passes
    // unchanged.
    const double middle = -2.0 * gain * std::cos(2.0 * std::numbers::pi * centre);
    return {gain, middle, gain, middle, 2.0 * gain - 1.0};
}

}  // namespace

double NotchSectionGain(double frequency, int widthDivisor, double edgeGain) {
    // `edgeGain` must lie above 0 and be at most 1. A frequency of 0.025, a divisor of 7000 and an
    // edge gain of 0.01 give a width of 1.12e-5 and a result of about 0.9989.
    const double width = std::tan(std::numbers::pi * frequency / widthDivisor);
    return 1.0 / (1.0 + width * std::sqrt(1.0 - edgeGain * edgeGain) / edgeGain);
}

NotchFilterIpp::NotchFilterIpp(double fundamental, int widthDivisor,
                               std::span<const float> edgeGains) {
    Retune(fundamental, widthDivisor, edgeGains);
}

void NotchFilterIpp::Retune(double fundamental, int widthDivisor,
                            std::span<const float> edgeGains) {
    fundamental = std::min(fundamental, kHighestFundamental);
    m_sections.clear();
    for (std::size_t k = 0; k < edgeGains.size(); ++k) {
        m_sections.push_back(NotchTaps(static_cast<double>(k + 1) * fundamental,
                                       NotchSectionGain(fundamental, widthDivisor, edgeGains[k])));
    }
    m_cascade.SetTaps(m_sections);
    // Without this the ringing of the previous notch would leak into the next result, and the hum
    // detector compares such results between frequencies.
    m_cascade.Reset();
}

std::unique_ptr<DeHumFilter> CreateNotchFilterIpp(double fundamental, int widthDivisor,
                                                  std::span<const float> edgeGains) {
    return std::make_unique<NotchFilterIpp>(fundamental, widthDivisor, edgeGains);
}

NotchFilter::NotchFilter(double frequency, int widthDivisor, float edgeGain)
    : m_taps(NotchTaps(frequency, NotchSectionGain(frequency, widthDivisor, edgeGain))) {}

void NotchFilter::Process(std::span<const float> in, std::span<float> out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double x = in[i];
        // The taps b1 and a1 are equal, so one product serves both. `x` is read before `out[i]` is
        // written, which lets the two spans coincide.
        const double y =
            m_taps.b0 * x + m_taps.b1 * (m_x1 - m_y1) + (m_taps.b2 * m_x2 - m_taps.a2 * m_y2);
        m_x2 = std::exchange(m_x1, x);
        m_y2 = std::exchange(m_y1, y);
        out[i] = static_cast<float>(y);
    }
}

}  // namespace sonavex::dehum
