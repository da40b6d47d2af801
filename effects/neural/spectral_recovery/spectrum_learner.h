#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "effects/neural/common/stft_framer.h"

namespace sonavex {

/// Finds the frequency at which the mean spectrum of a mono stream falls away.
class CSpectrumLearner {
public:
    /// Below this rate a frame would be empty.
    static constexpr uint32_t kLowestRate = 125;

    CSpectrumLearner(uint32_t lowestHz, uint32_t highestHz, uint32_t rate);

    void Feed(std::span<const float> samples);
    /// Within the limits; the lowest when no edge is to be seen.
    uint32_t EstimateCutoff();

private:
    void AverageFrame();
    void UpdateLevels();
    std::optional<std::size_t> FindWideDrop(std::size_t firstBin) const;
    std::size_t FindSteepestDrop(std::size_t firstBin) const;

    uint32_t m_lowestHz;
    uint32_t m_highestHz;
    float m_nyquistHz;
    neural::CStftFramer m_framer;
    numeric::AlignedVector<float> m_spectrum;
    std::vector<float> m_magnitudes;
    std::vector<float> m_mean;
    std::size_t m_framesAveraged = 0;

    std::vector<float> m_weights;  // favour the lower of two edges
    std::vector<float> m_levelsDb;
    std::vector<float> m_normalised;
};

}  // namespace sonavex
