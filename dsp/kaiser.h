#pragma once

#include <vector>

namespace sonavex {

/// The modified Bessel function of order 0, by Abramowitz and Stegun's 9.8.1 and 9.8.2.
double BesselI0(double x);

/// A linear-phase low-pass of even length by Kaiser's window method. The transition width and the
/// cut-off are in radians per sample.
std::vector<float> KaiserLowPass(double attenuationDb, double transitionWidth, double cutoff);

/// The same with the window's shape given, and with no taps rounded to zero.
std::vector<float> KaiserLowPass(double attenuationDb, double transitionWidth, double cutoff,
                                 double beta);

/// The value of pi in these designs. It decides the rounding of their lengths.
inline constexpr double kDesignPi = 3.1415926;

}  // namespace sonavex
