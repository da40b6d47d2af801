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

template <std::size_t kFrames>
struct PauseReading {
    float speech = 0.0f;  ///< 0 for a block that reads as music, 1 for one that reads as speech
    std::size_t liveFrames = 0;         ///< how many frames it was read from
    std::array<bool, kFrames> quiet{};  ///< the frames that pause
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
PauseReading<kFrames> SpeechPauseShare(std::span<const float> powers, const PauseShares& shares) {
    constexpr std::size_t kLowestBin = 6;
    constexpr std::size_t kHighestBin = std::min<std::size_t>(128, kBins);
    // Swept on the tuning half over 0.2 to 0.4 with the lines of both models: higher shares read
    // more songs as speech, lower ones miss the pauses of speech in loud rumble.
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
    PauseReading<kFrames> reading;
    if (live == 0) return reading;
    const double quiet = quietShareOfMean * total / static_cast<double>(live);
    std::size_t quietFrames = 0;
    for (std::size_t f = 0; f < kFrames; ++f) {
        reading.quiet[f] = energies[f] > 0.0 && energies[f] < quiet;
        quietFrames += reading.quiet[f] ? 1 : 0;
    }
    const double share = static_cast<double>(quietFrames) / static_cast<double>(live);
    reading.speech = static_cast<float>(
        std::clamp((share - shares.music) / (shares.speech - shares.music), 0.0, 1.0));
    reading.liveFrames = live;
    return reading;
}

}  // namespace sonavex::models
