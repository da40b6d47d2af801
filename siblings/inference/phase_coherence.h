#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "siblings/inference/statistics.h"
#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

/// How steadily the phase advances from frame to frame around each frame and bin, weighted by
/// power: near 1 for a held note or the ring of a drum, low for noise, whose phases are random. A
/// tone advances every bin that it reaches alike, so neighbouring bins are taken together.
/// `powers`, `real` and `imaginary` are a block, frame after frame. A bin whose power is zero
/// weighs nothing, whatever its parts hold; so does the lowest bin, whose phase is only a sign.
template <std::size_t kFrames, std::size_t kBins>
void PhaseCoherence(std::span<const float> powers, std::span<const float> real,
                    std::span<const float> imaginary, std::size_t frameReach, std::size_t binReach,
                    std::span<float> coherence) {
    // Running sums over the frames, so that every window costs two subtractions. The size of an
    // advance is the root of the two powers, which spares the hypotenuse.
    std::array<double, kFrames + 1> advancesRe{};
    std::array<double, kFrames + 1> advancesIm{};
    std::array<double, kFrames + 1> sizes{};
    for (std::size_t k = 0; k < kBins; ++k) {
        // The lowest bin's phase is only a sign.
        const std::size_t lowest = std::max<std::size_t>(k - std::min(k, binReach), 1);
        const std::size_t highest = std::min(k + binReach + 1, kBins);
        for (std::size_t f = 1; f < kFrames; ++f) {
            double re = 0.0, im = 0.0, size = 0.0;
            for (std::size_t b = lowest; b < highest; ++b) {
                const std::size_t now = f * kBins + b, before = now - kBins;
                const double a = real[now], c = imaginary[now];
                const double d = real[before], e = imaginary[before];
                const double power = static_cast<double>(powers[now]) * powers[before];
                if (power == 0.0) continue;
                re += a * d + c * e;
                im += c * d - a * e;
                size += std::sqrt(power);
            }
            advancesRe[f + 1] = advancesRe[f] + re;
            advancesIm[f + 1] = advancesIm[f] + im;
            sizes[f + 1] = sizes[f] + size;
        }
        for (std::size_t f = 0; f < kFrames; ++f) {
            const auto [first, last] = Around(f, frameReach, frameReach, 0, kFrames);
            const double size = sizes[last] - sizes[first];
            const double re = advancesRe[last] - advancesRe[first];
            const double im = advancesIm[last] - advancesIm[first];
            coherence[f * kBins + k] =
                size > 0.0 ? static_cast<float>(std::sqrt(re * re + im * im) / size) : 0.0f;
        }
    }
}

}  // namespace sonavex::models
