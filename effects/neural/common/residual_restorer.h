#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/neural/common/spectrum_table.h"

namespace sonavex::neural {

/// What the user of an effect that removes a disturbance can set.
struct RemovalSettings {
    uint32_t strengthPercent;
    uint32_t levelPercent;
    uint32_t cutoffHz = 0;  ///< Of the effects that treat a low band only.
};

/// Gives back some of what a model removed: a share of it directly, and the rest as a compressed
/// floor that is averaged over 188 frames, so that pauses do not fall dead silent. No bin ends up
/// louder than it came in, and every bin keeps the model's phase.
class ResidualRestorer {
public:
    /// Treats one bin per exponent. The floor is the residual amplitude raised to that power,
    /// about a pivot of 1e-6; `amplitudeScale` turns magnitudes into amplitudes.
    ResidualRestorer(std::vector<float> exponents, float amplitudeScale);

    std::size_t Bins() const { return m_exponents.size(); }

    /// Rewrites the treated bins of `processed`.
    void Apply(std::span<const float> input, std::span<float> processed, float keptShare,
               float floorGain);
    void ClearHistory();

private:
    std::vector<float> m_exponents;
    float m_amplitudeScale;

    std::vector<float> m_inputMagnitudes;
    std::vector<float> m_outputMagnitudes;
    std::vector<float> m_floor;

    SpectrumTable m_history;
    std::vector<double> m_sums;  // in float they would drift below zero after loud passages
    std::size_t m_framesSeen = 0;
};

/// `compression` up to the knee, then falling in a line that would reach 0.8 of it at `bins`.
std::vector<float> FallingExponents(std::size_t bins, std::size_t kneeBin, float compression);

/// From -10 dB upwards, and no floor at all for level 0.
float FloorGain(uint32_t levelPercent, float dbPerPercent);

/// Makes the bins from `firstBin` up those of the input again.
void CopyAboveLimit(std::span<const float> input, std::span<float> processed, std::size_t firstBin);

}  // namespace sonavex::neural
