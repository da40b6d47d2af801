#pragma once

#include <complex>
#include <vector>

#include "tests/support/signals.h"

/// Measurements in double precision that share no code with the library.
namespace sonavex::test {

double RmsDb(SignalView signal);
double Peak(SignalView signal);
bool AllFinite(SignalView signal);
/// Infinite when the lengths differ or a sample is NaN.
double MaxDifference(SignalView a, SignalView b);

/// The reference's energy over that of the difference, over the shorter of the two.
double SnrDb(SignalView reference, SignalView signal);
/// The same after scaling the reference to fit: scale-invariant signal-to-distortion.
double SiSdrDb(SignalView reference, SignalView signal);

/// The amplitude of one frequency, through a Hann window over the whole signal.
double ToneAmplitude(SignalView signal, double frequencyHz, uint32_t rate = kRate);
double ToneLevelDb(SignalView signal, double frequencyHz, uint32_t rate = kRate);
/// The RMS level of what lies between two frequencies.
double BandLevelDb(SignalView signal, double lowHz, double highHz, uint32_t rate = kRate);
/// The strongest spectral peak between two frequencies.
double DominantFrequency(SignalView signal, double lowHz, double highHz, uint32_t rate = kRate);

/// Bin k of the DFT with a negative exponent, by the direct sum.
std::complex<double> DirectDftBin(SignalView signal, std::size_t k);

}  // namespace sonavex::test
