#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/convert/preview_converter.h"
#include "effects/neural/common/preset_bank.h"
#include "effects/neural/masking/mask_model.h"
#include "effects/neural/masking/masking_engine.h"
#include "framework/channel_workers.h"
#include "framework/library_loading.h"
#include "framework/planar_effect.h"

namespace sonavex::neural {

/// What sets de-reverb and the older de-wind apart, besides their models and engines.
struct MaskingVariant {
    ParamTable params;
    PresetRules<RemovalSettings> presets;
    uint32_t lastBlockIndex;
    uint32_t previewIndex;
    std::size_t (*frameSizeForRate)(uint32_t rate);
    std::size_t hopsPerFrame;
    /// The room that a host is advised to offer.
    std::size_t outputHalfFrames;
    TfMaskGraph fallback;
};

/// An effect with one MaskingEngine per channel and one model for all. About a second is held
/// back, which the calls give out while the last-block switch is on.
class MaskingEffect : public PlanarEffect {
public:
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

protected:
    /// TensorFlow and its model file are looked for beside `module`.
    MaskingEffect(DSP_ID effectId, const MaskingVariant& variant, CModuleHolder library,
                  ModuleHandle module);

    /// Asks the library anew, and says whether a model is held now.
    virtual bool CreateLibraryInference(const CModuleHolder& library) = 0;
    /// A channel's way to the held model.
    virtual std::unique_ptr<MaskModel> ShareLibraryInference() = 0;
    virtual std::unique_ptr<MaskingEngine> CreateEngine(std::size_t frameSize,
                                                        std::unique_ptr<MaskModel> model) const = 0;

private:
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    bool CreateEngines(std::size_t frameSize);
    void SetPreview(bool on);
    void ProcessPreview(CPreviewConverter& converter, PlanarBlock& block) const;
    std::size_t RunEngine(std::size_t channel, std::span<const float> in,
                          std::span<float> out) const;

    const MaskingVariant& m_variant;
    PresetBank<RemovalSettings> m_presets;
    bool m_isLastBlock = false;
    std::optional<CPreviewConverter> m_preview;

    CModuleHolder m_library;
    ModuleHandle m_module;
    tf::SharedGraph m_graph;
    std::vector<std::unique_ptr<MaskingEngine>> m_engines;
    ChannelWorkers m_workers;
};

}  // namespace sonavex::neural
