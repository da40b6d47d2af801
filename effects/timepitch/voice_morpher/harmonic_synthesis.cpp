#include "effects/timepitch/voice_morpher/harmonic_synthesis.h"

#include <cmath>
#include <complex>

#include "dsp/decibels.h"
#include "effects/timepitch/voice_morpher/blackman_harris.h"

namespace sonavex::voice {

void SynthesizeHarmonics(std::span<const Harmonic> harmonics, float gain, float binHz,
                         std::span<float> spectrum) {
    const int nyquistBin = static_cast<int>(spectrum.size() / 2) - 1;
    const auto add = [spectrum](int k, std::complex<float> value) {
        spectrum[2 * k] += value.real();
        spectrum[2 * k + 1] += value.imag();
    };

    for (const Harmonic& harmonic : harmonics) {
        const float bin = harmonic.frequencyHz / binHz;
        if (bin <= 1.0f || bin >= static_cast<float>(nyquistBin)) continue;
        const float amplitude = gain * DbToGain(harmonic.levelDb);
        const std::complex peak(amplitude * std::cos(harmonic.phase),
                                amplitude * std::sin(harmonic.phase));

        const float nearestBin = std::floor(bin + 0.5f);
        int k = static_cast<int>(nearestBin) - kLobeHalfWidthBins;
        for (const float weight : BlackmanHarrisLobe(nearestBin - bin)) {
            const std::complex value = weight * peak;
            if (k >= 0 && k <= nyquistBin) add(k, value);
            // Near either end, the lobe of the mirror image reaches into the spectrum.
            if (k <= 0) add(-k, std::conj(value));
            if (k >= nyquistBin) add(2 * nyquistBin - k, std::conj(value));
            ++k;
        }
    }
}

}  // namespace sonavex::voice
