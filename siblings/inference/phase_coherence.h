#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <span>

#include "siblings/inference/statistics.h"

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
    const auto advance = [&](std::size_t f, std::size_t k) {
        const std::size_t now = f * kBins + k, before = now - kBins;
        if (k == 0 || powers[now] == 0.0f || powers[before] == 0.0f) return std::complex<double>();
        return std::complex<double>(real[now], imaginary[now]) *
               std::complex<double>(real[before], -imaginary[before]);
    };
    // Running sums over the frames, so that every window costs two subtractions.
    std::array<std::complex<double>, kFrames + 1> advances{};
    std::array<double, kFrames + 1> sizes{};
    for (std::size_t k = 0; k < kBins; ++k) {
        const std::size_t lowest = k - std::min(k, binReach);
        const std::size_t highest = std::min(k + binReach + 1, kBins);
        for (std::size_t f = 1; f < kFrames; ++f) {
            advances[f + 1] = advances[f];
            sizes[f + 1] = sizes[f];
            for (std::size_t b = lowest; b < highest; ++b) {
                const std::complex<double> step = advance(f, b);
                advances[f + 1] += step;
                sizes[f + 1] += std::abs(step);
            }
        }
        for (std::size_t f = 0; f < kFrames; ++f) {
            const std::size_t first = f - std::min(f, frameReach);
            const std::size_t last = std::min(f + frameReach + 1, kFrames);
            const double size = sizes[last] - sizes[first];
            coherence[f * kBins + k] =
                size > 0.0 ? static_cast<float>(std::abs(advances[last] - advances[first]) / size)
                           : 0.0f;
        }
    }
}

}  // namespace sonavex::models
