/*
 * Declares the effect that gives the shared masking code a memory check, a de-reverb model and the
 * engines that run it.
 */
#pragma once

#include <memory>

#include "effects/neural/common/model_library.h"
#include "effects/neural/masking/masking_effect.h"

namespace sonavex {

/// Reduces reverberation with a model.
class FxDeReverb final : public neural::MaskingEffect {
public:
    FxDeReverb();

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    bool CreateLibraryInference(const CModuleHolder& library) override;
    std::unique_ptr<neural::MaskModel> ShareLibraryInference() override;
    std::unique_ptr<neural::MaskingEngine> CreateEngine(
        std::size_t frameSize, std::unique_ptr<neural::MaskModel> model) const override;

    // Owns the model to which the shared adapters refer; null if the library supplied none.
    neural::ModelPtr<DeReverbModel> m_model;
};

}  // namespace sonavex
