#include "siblings/effects_object/bass_filter.h"

#include <cmath>
#include <numbers>

namespace sonavex::companion {
namespace {

using std::numbers::pi;

constexpr double kCornerHz = 120.0;

/// The pair of poles that lies at `angle` from the real axis.
numeric::BiquadTaps ButterworthSection(uint32_t rate, double angle) {
    const double w = 2 * pi * kCornerHz / rate;
    const double alpha = std::sin(w) * std::cos(angle);
    const double a0 = 1 + alpha;
    const double b1 = (1 - std::cos(w)) / a0;
    return {b1 / 2, b1, b1 / 2, -2 * std::cos(w) / a0, (1 - alpha) / a0};
}

}  // namespace

BassFilter::BassFilter(uint32_t rate)
    : m_taps{ButterworthSection(rate, pi / 8), ButterworthSection(rate, 3 * pi / 8)} {}

void BassFilter::Process(std::span<float> samples) {
    Chain chain = m_chain;  // a local copy stays in registers
    for (float& sample : samples) sample = static_cast<float>(chain.Step(m_taps, sample));
    m_chain = chain;
}

}  // namespace sonavex::companion
