#pragma once

#include <memory>

#include "effects/neural/denoise_general/fx_denoise_general.h"

namespace sonavex {

/// General denoise with a model for wind, which treats only the band below a cutoff. Its model
/// comes from the inference library alone.
class FxDeWind2 final : public FxDenoiseGeneral {
public:
    FxDeWind2();

private:
    Model CreateTfInference() const override { return nullptr; }
    std::unique_ptr<dnsgnr::DenoiseGeneral2> CreateEngine(
        Model model, neural::ResamplingEngine::Side side) const override;
};

}  // namespace sonavex
