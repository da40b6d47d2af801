/*
 * Describes the de-reverb effect to the shared masking code and supplies its model and engines.
 * The tables at the top give the parameters, preset ranges and frame layout. At run time the
 * effect creates one library model, wraps it in light adapters and moves an adapter into each
 * engine it builds for them.
 */
#include "effects/neural/de_reverb/fx_de_reverb.h"

#include <utility>

#include "effects/neural/de_reverb/de_reverb_engine.h"
#include "effects/neural/tensorflow/scrambling.h"
#include "sonavex/params/de_reverb.h"

namespace sonavex {
namespace {

using namespace neural;

constexpr RemovalSettings kDefaults{.strengthPercent = 100, .levelPercent = 60};

constexpr ParamSpec kParams[] = {
    PercentParam(198, kDefaults.strengthPercent),
    PercentParam(199, kDefaults.levelPercent),
    PresetParam(200),
    SwitchParam(176),
    SwitchParam(201),
};

constexpr PresetField<RemovalSettings> kFields[] = {
    {&RemovalSettings::strengthPercent, 0, 100},
    {&RemovalSettings::levelPercent, 0, 100},
};

// Bins come before frames, the order in which the engine fills its buffer.
constexpr int64_t kTensorDims[] = {1, DeReverbModel::kBins, DeReverbModel::kFrames};

constexpr MaskingVariant kVariant{
    .params = kParams,
    .presets = {.fields = kFields, .builtIn = kDefaults},
    .lastBlockIndex = params::de_reverb::kLastBlock,
    .previewIndex = params::de_reverb::kPreview,
    .frameSizeForRate = dereverb::FrameSizeForRate,
    .hopsPerFrame = dereverb::kHopsPerFrame,
    .outputHalfFrames = 67,
    .fallback = {{L"kostu.vem", tf::DescrambleWords}, "input", "output", kTensorDims},
};

// Refers to the effect's model without owning it, so the model has to outlive any use of the
// adapter.
class DeReverbVino final : public MaskModel {
public:
    explicit DeReverbVino(DeReverbModel& model) : m_model(model) {}

    // Passes on the whole buffer, including the part the model keeps for itself. The answer is
    // true after every run, so the engine then reads its gains from the buffer.
    bool Infer(std::span<float> buffer) override {
        m_model.Run(buffer.data(), buffer.size());
        return true;
    }

private:
    DeReverbModel& m_model;
};

/// The model frames, masks and queues of each channel, as measured. A rate beyond answers as one
/// at which no frame fits.
constexpr double kHeldSeconds = 16.8;

}  // namespace

FxDeReverb::FxDeReverb()
    : MaskingEffect(DSP_ID_DEREVERB, kVariant, LoadSonavexExLibrary(), ThisModule()) {}

HRESULT FxDeReverb::CheckFormat(const AudioFormat& format) const {
    return FitsInMemory(format, kHeldSeconds) ? S_OK : E_FAIL;
}

// Adapters made earlier refer to the model held at that time and must not be used once it is
// replaced. False means that the factory gave no model.
bool FxDeReverb::CreateLibraryInference(const CModuleHolder& library) {
    ReplaceModel(m_model, CallFactory<DeReverbFactory>(library, kDeReverbFactory));
    return m_model != nullptr;
}

// Needs a model, so CreateLibraryInference must have succeeded first. The adapters share that
// model, while each engine brings a buffer of its own.
std::unique_ptr<MaskModel> FxDeReverb::ShareLibraryInference() {
    return std::make_unique<DeReverbVino>(*m_model);
}

std::unique_ptr<MaskingEngine> FxDeReverb::CreateEngine(std::size_t frameSize,
                                                        std::unique_ptr<MaskModel> model) const {
    return std::make_unique<dereverb::DeReverb>(frameSize, std::move(model));
}

}  // namespace sonavex
