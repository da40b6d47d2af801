#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// Continues each frame upwards by repeating its highest octave, tilted by that octave's own slope.
class BandReplicator final : public SpectralRecoveryModel {
public:
    BandReplicator();

    void Run(const float* input, float* output) override;
    void GetShape(uint32_t* inputValuesPerFrame, uint32_t* outputValuesPerFrame,
                  uint32_t* frames) override;
    void Release() override { std::default_delete<BandReplicator>()(this); }

private:
    void Extend(std::span<const float> known, std::span<float> frame) const;
    float SlopePerOctave(std::span<const float> known, std::size_t first) const;

    std::array<float, kBins> m_octaves{};  // of each place above the first
};

}  // namespace sonavex::models
