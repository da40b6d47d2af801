#pragma once

#include <span>

namespace sonavex::denoise {

/// Spectral subtraction after Berouti, Schwartz and Makhoul: the worse a frame's signal-to-noise
/// ratio, the more noise is taken off, down to a floor. The defaults subtract magnitudes.
struct SubtractionRule {
    /// A magnitude gain for each bin, from the powers of a frame and of the noise.
    void ComputeGains(std::span<const double> power, std::span<const double> noise,
                      std::span<double> gains) const;

    double noiseScale = 1.0;           ///< Of the noise power.
    double powerFloor = 0.1;           ///< What is left of the noise power where it dominates.
    double mostOverSubtraction = 7.0;  ///< Reached at lowSnrDb; it is 1 from highSnrDb up.
    double lowSnrDb = -5.0;
    double highSnrDb = 20.0;
    double mostGain = 1.0;

    int domain = 1;  ///< The power of the magnitudes that is subtracted.
    double gainExponent = 1.0;
    double maskThreshold = -1.0;  ///< Unless negative, gains above it become 1 and the others 0.
    double inputMix = 0.0;
};

}  // namespace sonavex::denoise
