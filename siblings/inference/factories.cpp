#include <cstdint>
#include <memory>
#include <new>

#include "siblings/inference/band_replicator.h"
#include "siblings/inference/compressed_wind_model.h"
#include "siblings/inference/late_reverb_model.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/noise_models.h"
#include "siblings/inference/voice_separator.h"
#include "siblings/inference/wind_model.h"

// The models of this module are classical signal processing, not trained networks. All work the
// same at any level, stay finite on silence, and allocate nothing while they run. Each is made
// with the constants of ConstantsOfNewModels.

namespace sonavex::models {
namespace {

template <typename Model, typename... Arguments>
Model* Make(const Arguments&... arguments) {
    try {
        return std::make_unique<Model>(arguments...).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

dnsgnr::Inference* CreateDenoiseGeneralInference() {
    return Make<SteadyNoiseModel>(ConstantsOfNewModels().denoise);
}

dnsgnr::Inference* CreateDeWindInference() {
    return Make<WindModel>(ConstantsOfNewModels().wind);
}

SpectralRecoveryModel* CreateSpectralRecoveryInference(uint32_t bins) {
    return bins == BandReplicator::kBins ? Make<BandReplicator>() : nullptr;
}

DeReverbModel* CreateDeReverbInference() {
    return Make<LateReverbModel>();
}

mb::Inference* CreateMusicBalanceInference() {
    return Make<VoiceSeparator>();
}

OpenVinoModel* CreateOpenVino() {
    return Make<CompressedWindModel>(ConstantsOfNewModels().wind);
}
}
#pragma GCC visibility pop

}  // namespace sonavex::models
