#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effects/neural/masking/mask_model.h"
#include "effects/neural/masking/masking_engine.h"

namespace sonavex::dewind {

inline constexpr std::size_t kHopsPerFrame = 2;

/// 32 ms, rounded up to an even size; 0 below 32 Hz.
constexpr std::size_t FrameSizeForRate(uint32_t rate) {
    const std::size_t size = std::size_t{rate} * 32 / 1000;
    return size + size % 2;
}

/// Multiplies the compressed bins below 2 kHz by a model's complex mask. Only the bins below the
/// cutoff reach the output.
class DeWind final : public neural::MaskingEngine {
public:
    DeWind(std::size_t frameSize, std::unique_ptr<neural::MaskModel> model);

private:
    void ApplyModel(const neural::SpectrumTable& block, neural::SpectrumTable& processed) override;
    std::size_t BandLimit(const neural::RemovalSettings& settings) const override;
    std::span<float> ModelRow(std::size_t frame);

    std::unique_ptr<neural::MaskModel> m_model;
    std::vector<float> m_modelBuffer;
};

}  // namespace sonavex::dewind
