#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

/// The shares of quiet frames at which a block reads surely as music, and surely as speech.
struct PauseShares {
    double music;
    double speech;
};

struct PauseReading {
    float speech;            ///< 0 for a block that reads as music, 1 for one that reads as speech
    std::size_t liveFrames;  ///< how many frames it was read from
};

/// How surely a block is speech, from its pauses.
///
/// Speech falls quiet between its syllables and words across the whole voice band, while rumble
/// below the voice goes on; music seldom rests in all of its voices at once. So a block counts
/// the share of its live frames whose power between `kLowestBin` (190 Hz at 31 Hz a bin) and
/// `kHighestBin` (4 kHz, or the model's top bin) lies below 0.3 of the block's mean. Between the
/// two shares of `PauseShares` the answer rises in a line; each model gives its own, since the
/// share depends on the length of a block and on how a model scales its powers.
///
/// `powers` is a block, frame after frame, in which frames that tell nothing are zero.
template <std::size_t kFrames, std::size_t kBins>
PauseReading SpeechPauseShare(std::span<const float> powers, const PauseShares& shares) {
    constexpr std::size_t kLowestBin = 6;
    constexpr std::size_t kHighestBin = std::min<std::size_t>(128, kBins);
    // Swept over 0.3 and 0.5 with the lines of both models: at half the mean a block of clean
    // song reads as many quiet frames as one of speech in loud rumble more often.
    static const double quietShareOfMean = ModelConstant("wind.quiet-share-of-mean", 0.3);

    std::array<double, kFrames> energies{};
    double total = 0.0;
    std::size_t live = 0;
    for (std::size_t f = 0; f < kFrames; ++f) {
        energies[f] =
            numeric::Sum(Row(powers, f, kBins).subspan(kLowestBin, kHighestBin - kLowestBin));
        if (energies[f] > 0.0) {
            total += energies[f];
            ++live;
        }
    }
    if (live == 0) return {0.0f, 0};
    const double quiet = quietShareOfMean * total / static_cast<double>(live);
    const auto quietFrames = std::ranges::count_if(
        energies, [quiet](double energy) { return energy > 0.0 && energy < quiet; });
    const double share = static_cast<double>(quietFrames) / static_cast<double>(live);
    return {static_cast<float>(
                std::clamp((share - shares.music) / (shares.speech - shares.music), 0.0, 1.0)),
            live};
}

}  // namespace sonavex::models
