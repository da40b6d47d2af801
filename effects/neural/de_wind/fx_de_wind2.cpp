/*
 * Sets up general denoising for wind, with its own parameters, model factory and frame sizes. The
 * effect builds an engine that turns the cutoff in hertz into a bin limit whenever settings
 * arrive, and leaves the remaining work to the base classes.
 */
#include "effects/neural/de_wind/fx_de_wind2.h"

#include <utility>

#include "sonavex/params/de_wind.h"

namespace sonavex {
namespace {

using namespace neural;

// The default cutoff is also the highest one, so the widest band is treated until the user narrows
// it.
constexpr RemovalSettings kDefaults{.strengthPercent = 100, .levelPercent = 20, .cutoffHz = 4000};
constexpr uint32_t kLowestCutoffHz = 100;
constexpr uint32_t kHighestCutoffHz = 4000;

// In the cutoff entry the upper bound stands before the lower one, the reverse of kFields.
constexpr ParamSpec kParams[] = {
    PercentParam(182, kDefaults.strengthPercent),
    PercentParam(183, kDefaults.levelPercent),
    {184, ValueType::kInt32, Display::kRange, Unit::kHertz, kHighestCutoffHz, kLowestCutoffHz, 60,
     kDefaults.cutoffHz},
    PresetParam(185),
    SwitchParam(186),
};

constexpr PresetField<RemovalSettings> kFields[] = {
    {&RemovalSettings::strengthPercent, 0, 100},
    {&RemovalSettings::levelPercent, 0, 100},
    {&RemovalSettings::cutoffHz, kLowestCutoffHz, kHighestCutoffHz},
};

// Both frame sizes last about 32 ms (1536 / 48000 and 1411 / 44100), which keeps the bins about
// 31.25 Hz wide at either rate.
constexpr DenoiseVariant kVariant{
    .params = kParams,
    .presets = {.fields = kFields,
                .builtIn = kDefaults,
                .custom = kDefaults,
                .readsUnsigned = true},
    .previewIndex = params::de_wind::kPreview,
    .factoryName = dnsgnr::kDeWindFactory,
    .frameSizeAt44100 = 1411,
    .frameSizeAt48000 = 1536,
};

}  // namespace

namespace dewind {

/// The denoise engine with a band limit that follows the cutoff.
class DeWind2 final : public dnsgnr::DenoiseGeneral2 {
public:
    DeWind2(ModelPtr<dnsgnr::Inference> model, const dnsgnr::DenoiseGeneralConfig& config,
            uint32_t streamRate, Side side)
        : DenoiseGeneral2(std::move(model), config, streamRate, side),
          m_nyquistHz(config.internalRate / 2) {}

    void Configure(const RemovalSettings& settings) override {
        DenoiseGeneral2::Configure(settings);
        // Multiplying first keeps the integer division from losing the fraction too early: 769
        // bins, 4000 Hz and a Nyquist frequency of 24000 Hz give 3076000 / 24000 = 128. At 100 Hz
        // the limit is 3.
        SetBandLimit(Bins() * settings.cutoffHz / m_nyquistHz);
    }

private:
    // Half the model's rate, not the stream's, because the bins belong to spectra made after
    // resampling.
    uint32_t m_nyquistHz;
};

}  // namespace dewind

FxDeWind2::FxDeWind2() : FxDenoiseGeneral(DSP_ID_DEWIND, kVariant) {}

std::unique_ptr<dnsgnr::DenoiseGeneral2> FxDeWind2::CreateEngine(
    Model model, ResamplingEngine::Side side) const {
    return std::make_unique<dewind::DeWind2>(std::move(model), Config(), SampleRate(), side);
}

}  // namespace sonavex
