/*
 * Designs low-pass filters by multiplying an ideal sinc response by a Kaiser window. The
 * attenuation and transition width fix the length, and `beta` the window's shape through BesselI0.
 * The shorter overload derives `beta` from the attenuation, calls the longer one, then clears
 * negligible taps.
 */
#include "dsp/kaiser.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace sonavex {
namespace {

// Horner's scheme: it starts at the highest power, so the coefficients are listed from the
// constant term up.
double Polynomial(double t, std::initializer_list<double> ascending) {
    double sum = 0.0;
    for (auto term = std::rbegin(ascending); term != std::rend(ascending); ++term)
        sum = sum * t + *term;
    return sum;
}

}  // namespace

// The function is even, so the sign is dropped first. The large-argument branch also divides by x
// and needs it positive.
double BesselI0(double x) {
    x = std::abs(x);
    if (x < 3.75) {
        return Polynomial(x / 3.75 * (x / 3.75),
                          {1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813});
    }
    return std::exp(x) / std::sqrt(x) *
           Polynomial(3.75 / x, {0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281,
                                 -0.02057706, 0.02635537, -0.01647633, 0.00392377});
}

std::vector<float> KaiserLowPass(double attenuationDb, double transitionWidth, double cutoff,
                                 double beta) {
    // The attenuation must exceed 7.95 dB and the width be positive. For 50 dB and 0.1 this is
    // 42.05 / 0.2285 = 184.03, raised to 185 and then to 186.
    auto length =
        static_cast<std::size_t>(std::ceil((attenuationDb - 7.95) / (2.285 * transitionWidth)));
    length += length % 2;  // so the centre falls between two taps and the sinc is never 0 / 0

    std::vector<float> taps(length);
    const double centre = static_cast<double>(length - 1) * 0.5;
    const double windowPeak = BesselI0(beta);
    for (std::size_t n = 0; n < length; ++n) {
        const double offset = static_cast<double>(n) - centre;
        const double ideal = std::sin(cutoff * offset) / (offset * kDesignPi);
        // offset / centre runs from -1 to exactly 1, so the root's argument never falls below 0.
        const double window = BesselI0(beta * std::sqrt(1.0 - offset / centre * (offset / centre)));
        taps[n] = static_cast<float>(ideal * window / windowPeak);
    }
    return taps;
}

// Kaiser's formula for beta above 50 dB: 60 dB gives 0.1102 * 51.3 = 5.65. Zeroed taps stay in
// place, so length and delay do not change.
std::vector<float> KaiserLowPass(double attenuationDb, double transitionWidth, double cutoff) {
    std::vector<float> taps =
        KaiserLowPass(attenuationDb, transitionWidth, cutoff, 0.1102 * (attenuationDb - 8.7));
    for (float& tap : taps) {
        if (std::abs(tap) < 1e-6f) tap = 0.0f;
    }
    return taps;
}

}  // namespace sonavex
