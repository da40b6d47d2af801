#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/fft/dft_frame.h"
#include "effects/neural/masking/mask_model.h"
#include "effects/neural/masking/masking_engine.h"

namespace sonavex::dereverb {

inline constexpr std::size_t kHopsPerFrame = 4;

/// 64 ms, as a multiple of 4; 0 below 63 Hz.
constexpr std::size_t FrameSizeForRate(uint32_t rate) {
    return std::size_t{rate} * 64 / 4000 * 4;
}

/// Scales the magnitudes below 16 kHz by a model's gains, and rebuilds phases that fit them.
class DeReverb final : public neural::MaskingEngine {
public:
    DeReverb(std::size_t frameSize, std::unique_ptr<neural::MaskModel> model);

    /// What the model keeps in its own region of the buffer stays.
    void Reset() override;

private:
    void ApplyModel(const neural::SpectrumTable& block, neural::SpectrumTable& processed) override;
    void BuildModelInput();
    void ApplyModelOutput();

    std::unique_ptr<neural::MaskModel> m_model;
    std::vector<float> m_modelBuffer;
    CDftFrame m_phaseTransform;
    CDftFrame::Frames m_magnitudes;
    CDftFrame::Frames m_phases;
};

}  // namespace sonavex::dereverb
