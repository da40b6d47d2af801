#include "siblings/inference/late_reverb_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "siblings/inference/statistics.h"

namespace sonavex::models {
namespace {

constexpr std::size_t kFrames = DeReverbModel::kFrames;
constexpr std::size_t kDelayFrames = 3;
constexpr float kDelaySeconds = 0.048f;
constexpr float kReverbSeconds = 0.7f;  // to fall by 60 dB
constexpr float kLeastGain = 0.1f;

/// One bin over the frames of a block.
struct BinTrack {
    std::array<float, kFrames> power{};
    /// The smoothed power of the frames before the block, and then of its own.
    std::array<float, kDelayFrames + kFrames> smoothed{};
};

BinTrack Follow(std::span<float> magnitudes, std::span<float> history) {
    BinTrack track;
    std::ranges::transform(magnitudes, track.power.begin(),
                           [](float value) { return value * value; });
    KeepIfLive(track.power);
    std::ranges::copy(history, track.smoothed.begin());
    for (std::size_t i = 0; i < kFrames; ++i)
        track.smoothed[kDelayFrames + i] =
            0.5f * (track.smoothed[kDelayFrames + i - 1] + track.power[i]);
    std::ranges::copy(std::span(track.smoothed).last(kDelayFrames), history.begin());
    return track;
}

}  // namespace

void LateReverbModel::Run(float* data, std::size_t count) {
    if (count < 2 * kRegionSize) return;
    const std::span<float> block(data, kRegionSize);
    const std::span<float> histories(data + kRegionSize, kBins * kDelayFrames);
    const auto follow = [&](std::size_t k) {
        return k < kBins ? Follow(Row(block, k, kFrames), Row(histories, k, kDelayFrames))
                         : BinTrack{};
    };
    const float decay = std::pow(10.0f, -6.0f * kDelaySeconds / kReverbSeconds);

    // Each gain goes by three neighbouring bins, which are read before it overwrites the middle
    // one.
    BinTrack below;
    BinTrack middle = follow(0);
    for (std::size_t k = 0; k < kBins; ++k) {
        const BinTrack above = follow(k + 1);
        const std::span<float> gains = Row(block, k, kFrames);
        for (std::size_t i = 0; i < kFrames; ++i) {
            const float power = below.power[i] + middle.power[i] + above.power[i];
            const float late = decay * (below.smoothed[i] + middle.smoothed[i] + above.smoothed[i]);
            gains[i] = power > 0.0f ? std::max(1.0f - late / power, kLeastGain) : 1.0f;
        }
        below = middle;
        middle = above;
    }
}

}  // namespace sonavex::models
