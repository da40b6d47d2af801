#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/running_median.h"

namespace sonavex::dehiss {

/// Both ends included.
struct BinRange {
    std::size_t low = 0;
    std::size_t high = 0;
};

/// Finds the noise around each bin of one frame, from the spread of its neighbours' magnitudes.
/// Throughout, a floor of 0 means that nothing is known.
class NoiseFloorEstimator {
public:
    static constexpr std::size_t kWidestWindow = 101;

    /// Fills the floor within `band`, which is widened downwards to three bins if need be.
    void Estimate(std::span<const float> magnitudes, BinRange band, std::span<float> floor);

    /// Replaces unknown and excessive values of the whole floor by an acceptable one, judging by
    /// the bins up to `topBin`, and returns the highest value that it accepts. In a `smooth`
    /// spectrum nothing is excessive.
    float CleanNoiseFloor(std::span<float> floor, std::size_t topBin, bool smooth);

private:
    struct BinValue {
        std::size_t bin;
        float value;
    };

    float KneeOf(std::size_t topBin);

    CRunningMedian m_window;
    std::vector<BinValue> m_known;
};

}  // namespace sonavex::dehiss
