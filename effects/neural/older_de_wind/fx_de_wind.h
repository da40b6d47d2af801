#pragma once

#include <cstdint>
#include <memory>

#include "effects/neural/common/model_library.h"
#include "effects/neural/masking/masking_effect.h"

namespace sonavex {

/// The de-wind effect that FxDeWind2 replaced. No effect id creates it.
class FxDeWind final : public neural::MaskingEffect {
public:
    enum Index : uint32_t { kStrength, kResidualLevel, kCutoff, kPreset, kLastBlock, kPreview };

    /// Its models are looked for beside `module` only, never in the folder that a host has set.
    explicit FxDeWind(ModuleHandle module = ThisModule());

private:
    bool CreateLibraryInference(const CModuleHolder& library) override;
    std::unique_ptr<neural::MaskModel> ShareLibraryInference() override;
    std::unique_ptr<neural::MaskingEngine> CreateEngine(
        std::size_t frameSize, std::unique_ptr<neural::MaskModel> model) const override;

    neural::ModelPtr<OpenVinoModel> m_model;
};

namespace dewind {

/// A recurrent TensorFlow model for wind that fits the denoise engine, or null. No effect uses it.
neural::ModelPtr<dnsgnr::Inference> CreateInferenceTf(ModuleHandle module);

}  // namespace dewind
}  // namespace sonavex
