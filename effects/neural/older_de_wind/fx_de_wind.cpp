/*
 * Describes the de-wind effect to the shared MaskingEffect through a constant variant, and
 * supplies the hooks that create its model and engine. The library's OpenVINO model stays with the
 * effect, and engines reach it through a small adapter. The variant also names a graph as
 * fallback. A separate function at the end opens a TensorFlow model for the denoise interface.
 */
#include "effects/neural/older_de_wind/fx_de_wind.h"

#include <utility>

#include "effects/neural/denoise_general/inference_tf.h"
#include "effects/neural/older_de_wind/de_wind_engine.h"
#include "effects/neural/tensorflow/scrambling.h"

namespace sonavex {
namespace {

using namespace neural;

// Serves both as the defaults of the parameters and as the built-in preset, so the two cannot
// drift apart.
constexpr RemovalSettings kDefaults{.strengthPercent = 100, .levelPercent = 60, .cutoffHz = 1100};
// The cutoff limits are shared by the parameter and the preset field, so both accept the same
// range.
constexpr uint32_t kLowestCutoffHz = 100;
constexpr uint32_t kHighestCutoffHz = 2000;

// The order must match FxDeWind::Index, which addresses parameters by position: the cutoff is
// entry 2, the last-block switch entry 4.
constexpr ParamSpec kParams[] = {
    PercentParam(182, kDefaults.strengthPercent),
    PercentParam(183, kDefaults.levelPercent),
    {184, ValueType::kInt32, Display::kRange, Unit::kHertz, kHighestCutoffHz, kLowestCutoffHz, 1,
     kDefaults.cutoffHz},
    PresetParam(185),
    SwitchParam(176),
    SwitchParam(186),
};

constexpr PresetField<RemovalSettings> kFields[] = {
    {&RemovalSettings::strengthPercent, 0, 100},
    {&RemovalSettings::levelPercent, 0, 100},
    {&RemovalSettings::cutoffHz, kLowestCutoffHz, kHighestCutoffHz},
};

// One block of frames by bins, with the real and imaginary parts last, which is how DeWind fills
// its buffer.
constexpr int64_t kTensorDims[] = {1, OpenVinoModel::kFrames, OpenVinoModel::kBins, 2};

// The frame size and the hops come from the same definitions as the engine's, so the effect and
// the engine agree on the hop.
constexpr MaskingVariant kVariant{
    .params = kParams,
    .presets = {.fields = kFields, .builtIn = kDefaults},
    .lastBlockIndex = FxDeWind::kLastBlock,
    .previewIndex = FxDeWind::kPreview,
    .frameSizeForRate = dewind::FrameSizeForRate,
    .hopsPerFrame = dewind::kHopsPerFrame,
    .outputHalfFrames = 66,
    .fallback = {{L"valt.oki", tf::DescrambleWords}, "input_c_spec", "output/Sigmoid", kTensorDims},
};

// Lets an engine own a MaskModel while the library's model stays in the effect. It holds a bare
// reference, so that model must outlive the adapter.
class DeWindVino final : public MaskModel {
public:
    explicit DeWindVino(OpenVinoModel& model) : m_model(model) {}

    // The model works in place on the whole buffer. Run's outcome is not passed on, so DeWind
    // takes the buffer as a mask after this call.
    bool Infer(std::span<float> buffer) override {
        m_model.Run(buffer.data());
        return true;
    }

private:
    OpenVinoModel& m_model;
};

}  // namespace

FxDeWind::FxDeWind(ModuleHandle module)
    : MaskingEffect(DSP_ID_DEWIND, kVariant,
                    LoadLibraryFromModuleFolder(L"KvSonavexEx.dll", module), module) {}

// False if the library yields no model or the model fails to initialise. Replacing the model ends
// the use of adapters made from the earlier one.
bool FxDeWind::CreateLibraryInference(const CModuleHolder& library) {
    ReplaceModel(m_model, CallFactory<OpenVinoFactory>(library, kOpenVinoFactory));
    return m_model && m_model->Initialize();
}

// Needs a model from a successful CreateLibraryInference, since the pointer is followed unchecked.
std::unique_ptr<MaskModel> FxDeWind::ShareLibraryInference() {
    return std::make_unique<DeWindVino>(*m_model);
}

// Takes any MaskModel, so the engine need not know whether the library or the fallback provides
// the mask. The engine becomes its owner.
std::unique_ptr<MaskingEngine> FxDeWind::CreateEngine(std::size_t frameSize,
                                                      std::unique_ptr<MaskModel> model) const {
    return std::make_unique<dewind::DeWind>(frameSize, std::move(model));
}

ModelPtr<dnsgnr::Inference> dewind::CreateInferenceTf(ModuleHandle module) {
    constexpr uint32_t kBins = 257;
    return dnsgnr::InferenceTf::Create(module, {L"dewind_enc.pb", tf::DescrambleBuffer}, kBins);
}

}  // namespace sonavex
