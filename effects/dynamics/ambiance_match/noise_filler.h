#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "effects/dynamics/ambiance_match/profile.h"
#include "platform/system/random.h"

namespace sonavex::ambiance {

/// Decides, frame by frame, in which bins random ambience takes the place of the programme.
class NoiseFiller {
public:
    /// Draws a magnitude for each bin. Where that exceeds the programme's by more than the bin's
    /// spread, the bin is taken out of `programme` and appears in `fill` with a random phase. Both
    /// spectra hold kBins complex values.
    void Replace(std::span<const BinStatistics> bins, float gain, std::span<float> programme,
                 std::span<float> fill);

    /// Until this is called, every instance draws the same sequence.
    void Reseed() { m_generator.seed(std::random_device()()); }

private:
    float DrawMagnitude(const BinStatistics& bin);
    float RandomPhase();

    std::mt19937 m_generator;
    std::normal_distribution<float> m_normal;
    Random15 m_phaseGenerator;
    std::vector<float> m_keptMagnitudes = std::vector<float>(kBins);
    std::vector<float> m_fillMagnitudes = std::vector<float>(kBins);
    std::vector<float> m_fillPhases = std::vector<float>(kBins);
};

}  // namespace sonavex::ambiance
