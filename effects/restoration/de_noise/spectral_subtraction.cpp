/*
 * Turns the powers of a frame and of the noise into one gain per bin. A single over-subtraction
 * factor is derived for the whole frame, then each bin is either reduced by its share of noise or
 * held at the floor. The mask and the input mix are applied last, to finished magnitude gains.
 */
#include "effects/restoration/de_noise/spectral_subtraction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "dsp/decibels.h"

namespace sonavex::denoise {
namespace {

double OverSubtraction(const SubtractionRule& rule, std::span<const double> power,
                       std::span<const double> noise) {
    const double noiseTotal = rule.noiseScale * std::reduce(noise.begin(), noise.end());
    if (noiseTotal == 0.0) return 1.0;
    const double measuredDb = PowerToDb(std::reduce(power.begin(), power.end()) / noiseTotal);
    const double snrDb = std::fmin(std::fmax(measuredDb, rule.lowSnrDb), rule.highSnrDb);
    // A straight line between the two limits: with the defaults, 7.5 dB lies halfway and gives 1 +
    // 6 * 0.5 = 4.
    return 1.0 + (rule.mostOverSubtraction - 1.0) * (snrDb - rule.highSnrDb) /
                     (rule.lowSnrDb - rule.highSnrDb);
}

void Raise(std::span<double> values, double exponent) {
    if (exponent == 0.5) {
        for (double& value : values) value = std::sqrt(value);
    } else if (exponent != 1.0) {
        for (double& value : values) value = std::pow(value, exponent);
    }
}

}  // namespace

void SubtractionRule::ComputeGains(std::span<const double> power, std::span<const double> noise,
                                   std::span<double> gains) const {
    const double toDomain = domain / 2.0;
    const double scale = noiseScale;
    for (std::size_t b = 0; b < gains.size(); ++b)
        gains[b] = noise[b] * scale / (power[b] == 0.0 ? 1.0 : power[b]);
    Raise(gains, toDomain);

    // This reads power and noise after gains has been written, so gains must not overlap either.
    const double subtracted = std::pow(OverSubtraction(*this, power, noise), toDomain);
    const double floor = std::pow(powerFloor, toDomain);
    // Here both branches below meet, as 1 - subtracted * x equals floor * x. With subtracted 1 and
    // floor 0.316 that is x = 0.76, gain 0.24. Below it the difference stays positive, so Raise
    // gets no negative base.
    const double floorFrom = 1.0 / (subtracted + floor);
    const double most = mostGain;
    for (double& gain : gains) {
        const double noiseShare = gain;
        gain = noiseShare >= floorFrom ? std::min(most, floor * noiseShare)
                                       : 1.0 - subtracted * noiseShare;
    }
    Raise(gains, gainExponent / domain);

    if (maskThreshold >= 0.0) {
        for (double& gain : gains) gain = gain > maskThreshold ? 1.0 : 0.0;
    }
    if (inputMix != 0.0) {
        // A bin that the mask closed still passes inputMix of the input.
        for (double& gain : gains) gain = inputMix + (1.0 - inputMix) * gain;
    }
}

}  // namespace sonavex::denoise
