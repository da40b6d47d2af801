#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/neural/common/planes.h"
#include "effects/neural/common/preset_bank.h"
#include "effects/neural/denoise_general/denoise_engine.h"
#include "framework/channel_workers.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// What sets general denoise and de-wind apart.
struct DenoiseVariant {
    ParamTable params;
    neural::PresetRules<neural::RemovalSettings> presets;
    uint32_t previewIndex;
    const char* factoryName;
    std::size_t frameSizeAt44100;
    std::size_t frameSizeAt48000;
};

/// Removes background noise with a model. Each stereo pair of a layout has one engine, whose model
/// hears the pair's mean and whose gains reach both channels, so that each keeps its own signal.
/// About two seconds are held back, and empty blocks drain them.
class FxDenoiseGeneral : public PlanarEffect {
public:
    explicit FxDenoiseGeneral(DSP_ID effectId);

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

protected:
    using Model = neural::ModelPtr<dnsgnr::Inference>;

    FxDenoiseGeneral(DSP_ID effectId, const DenoiseVariant& variant);

    dnsgnr::DenoiseGeneralConfig Config() const;
    /// The fallback for when the inference library has no model.
    virtual Model CreateTfInference() const;
    virtual std::unique_ptr<dnsgnr::DenoiseGeneral2> CreateEngine(
        Model model, neural::ResamplingEngine::Side side) const;

private:
    struct Lane {
        neural::ChannelGroup channels;
        std::unique_ptr<dnsgnr::DenoiseGeneral2> engine;
        std::vector<float> mix = {};
        std::vector<float> side = {};
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    Model GetInference() const;
    void SetPreview(bool on);
    std::size_t RunLane(Lane& lane, PlanarBlock block) const;
    std::size_t RunPreview(Lane& lane, PlanarBlock block) const;

    const DenoiseVariant& m_variant;
    neural::PresetBank<neural::RemovalSettings> m_presets;
    bool m_preview = false;
    CModuleHolder m_library = LoadSonavexExLibrary();
    std::vector<Lane> m_lanes;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
