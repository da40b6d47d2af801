#pragma once

#include <cmath>

#include "tests/support/meters.h"

/// A voice whose pitch and formant are known, and meters for both.
namespace sonavex::test {

/// Harmonics up to 6 kHz under one resonance.
inline Signal Vowel(double pitchHz, double formantHz, std::size_t frames) {
    Signal vowel(frames);
    for (int k = 1; k * pitchHz < 6000.0; ++k) {
        const double octavesAway = std::log2(k * pitchHz / formantHz);
        const double amplitude = 0.0005 + 0.04 * std::exp(-12.0 * octavesAway * octavesAway);
        vowel = Mix(vowel, Sine(k * pitchHz, amplitude, frames));
    }
    return vowel;
}

/// The centre of gravity of the power of the harmonics up to 6 kHz.
inline double FormantHz(SignalView vowel, double pitchHz) {
    double moment = 0.0;
    double total = 0.0;
    for (int k = 1; k * pitchHz < 6000.0; ++k) {
        const double power = std::pow(ToneAmplitude(vowel, k * pitchHz), 2);
        moment += power * k * pitchHz;
        total += power;
    }
    return moment / total;
}

/// Of a voice whose fundamental is its strongest partial, as that of a Buzz is.
inline double SemitonesAbove(double referenceHz, SignalView voice, uint32_t rate = kRate) {
    return 12.0 * std::log2(DominantFrequency(voice, 50.0, 1000.0, rate) / referenceHz);
}

/// A quarter of a second, clear of both ends of a stream of 0.7 s or more.
inline SignalView Settled(const Sound& sound, std::size_t channel = 0) {
    return Slice(sound[channel], Seconds(0.15, sound.rate), Seconds(0.25, sound.rate));
}

}  // namespace sonavex::test
