#pragma once

#include <span>

#include "effects/timepitch/voice_morpher/harmonic_finder.h"

namespace sonavex::voice {

/// Adds harmonics, times `gain`, to a spectrum of (real, imaginary) pairs from 0 Hz to half the
/// sample rate, as a ZeroPhaseSpectrum without padding would show them. Those in the lowest bin
/// are left out.
void SynthesizeHarmonics(std::span<const Harmonic> harmonics, float gain, float binHz,
                         std::span<float> spectrum);

}  // namespace sonavex::voice
