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
/// tone advances every bin that it reaches alike, so the `kBinReach` bins on either side are
/// taken together. `powers`, `real` and `imaginary` are a block, frame after frame. A bin whose
/// power is zero weighs nothing, whatever its parts hold; so does the lowest bin, whose phase is
/// only a sign.
template <std::size_t kFrames, std::size_t kBins, std::size_t kBinReach>
void PhaseCoherence(std::span<const float> powers, std::span<const float> real,
                    std::span<const float> imaginary, std::size_t frameReach,
                    std::span<float> coherence) {
    // The advance of one bin from each frame to the next, and its size, which is the root of the
    // two powers and spares the hypotenuse. Each bin's advances are found once, and kept while the
    // bins around it need them.
    struct Advances {
        std::array<double, kFrames> re;
        std::array<double, kFrames> im;
        std::array<double, kFrames> size;
    };
    constexpr std::size_t kKept = 2 * kBinReach + 1;
    std::array<Advances, kKept> kept;
    const auto findAdvances = [&](std::size_t b, Advances& advances) {
        for (std::size_t f = 1; f < kFrames; ++f) {
            const std::size_t now = f * kBins + b, before = now - kBins;
            const double power = static_cast<double>(powers[now]) * powers[before];
            // The lowest bin's phase is only a sign.
            if (b == 0 || power == 0.0) {
                advances.re[f] = advances.im[f] = advances.size[f] = 0.0;
                continue;
            }
            const double a = real[now], c = imaginary[now];
            const double d = real[before], e = imaginary[before];
            advances.re[f] = a * d + c * e;
            advances.im[f] = c * d - a * e;
            advances.size[f] = std::sqrt(power);
        }
    };
    for (std::size_t b = 0; b < std::min(kBinReach, kBins); ++b) findAdvances(b, kept[b % kKept]);

    // Running sums over the frames, so that every window costs two subtractions.
    std::array<double, kFrames + 1> advancesRe{};
    std::array<double, kFrames + 1> advancesIm{};
    std::array<double, kFrames + 1> sizes{};
    for (std::size_t k = 0; k < kBins; ++k) {
        if (k + kBinReach < kBins) findAdvances(k + kBinReach, kept[(k + kBinReach) % kKept]);
        const std::size_t lowest = k - std::min(k, kBinReach);
        const std::size_t highest = std::min(k + kBinReach + 1, kBins);
        for (std::size_t f = 1; f < kFrames; ++f) {
            double re = 0.0, im = 0.0, size = 0.0;
            for (std::size_t b = lowest; b < highest; ++b) {
                const Advances& advances = kept[b % kKept];
                re += advances.re[f];
                im += advances.im[f];
                size += advances.size[f];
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
