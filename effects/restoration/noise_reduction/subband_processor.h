#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "effects/restoration/noise_reduction/band_weights.h"
#include "effects/restoration/noise_reduction/noise_threshold.h"
#include "effects/restoration/noise_reduction/subband_tree.h"

namespace sonavex::nr {

struct GainSettings {
    float strength;  ///< 0..1
    bool smoothed;   ///< Over time and across bands.
    bool lowCut;
};

/// Removes one channel's noise by a gain per band and hop. The output is late by kTreeDelay.
class CSubbandProcessor {
public:
    /// `in` and `out` are kHop samples.
    void ProcessFrame(std::span<const float> in, const Spectrum& noiseProfile,
                      const GainSettings& settings, std::span<float> out);

private:
    BandValues NoiseToSignalRatios(const Spectrum& noiseProfile, const GainSettings& settings);
    BandValues SmoothOverTime(BandValues ratios);
    BandValues GainsFor(const BandValues& ratios);

    std::unique_ptr<Node> m_tree = BuildSubbandTree();
    Subbands m_subbands{};
    NoiseThreshold m_threshold;
    BandWeights m_weights;
    std::array<BandValues, 3> m_ratioHistory{};
    BandValues m_gainFloors{};
    uint64_t m_hop = 0;
};

}  // namespace sonavex::nr
