/*
 * Turns a block of compressed complex spectra into wind-reducing gains, in place. Powers and
 * phases go to a gust estimator made afresh for each call, whose noise estimate then sets the
 * gains frame by frame.
 */
#include "siblings/inference/compressed_wind_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "siblings/inference/gust_estimator.h"
#include "siblings/inference/wiener_gain.h"

namespace sonavex::models {

void CompressedWindModel::Run(float* data) {
    const std::span<float> block(data, kValues);
    // Real and imaginary parts are expanded separately; copysign restores the sign that the power
    // of the absolute value loses.
    for (float& part : block)
        part = std::copysign(std::pow(std::abs(part), 1.0f / kCompression), part);
    std::array<float, kFrames * kBins> powers;
    numeric::Power(block, powers);
    for (std::size_t f = 0; f < kFrames; ++f) KeepIfLive(Row(powers, f, kBins));
    std::array<float, kFrames * kBins> realParts;
    std::array<float, kFrames * kBins> imaginaryParts;
    for (std::size_t i = 0; i < realParts.size(); ++i) {
        realParts[i] = block[2 * i];
        imaginaryParts[i] = block[2 * i + 1];
    }

    GustEstimator<kFrames, kBins> gusts(m_tuning);
    gusts.Update(powers, realParts, imaginaryParts);

    std::array<float, kBins> noise;
    // Declared outside the loop, so each frame's call receives what the previous one left; frames
    // must run in order.
    std::array<float, kBins> cleanPower{};
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<float> real = Row(block, 2 * f, kBins);
        gusts.NoisePower(f, noise);
        WienerGains(Row(powers, f, kBins), noise, cleanPower, real);
        // A gain of 0 comes out as 0.5 and a gain of 1 as about 0.731.
        for (float& gain : real) gain = 1.0f / (1.0f + std::exp(-std::pow(gain, kCompression)));
        std::ranges::fill(Row(block, 2 * f + 1, kBins), 0.5f);  // the sigmoid of zero
    }
}

}  // namespace sonavex::models
