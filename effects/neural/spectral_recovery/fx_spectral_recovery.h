#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effects/neural/common/preset_bank.h"
#include "effects/neural/spectral_recovery/recovery_engine.h"
#include "effects/neural/spectral_recovery/spectrum_learner.h"
#include "framework/channel_workers.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Rebuilds the high band that a low-pass or a lossy encoder removed, or learns where that band
/// begins. About two seconds are held back, and empty blocks drain them. The engines are made by
/// the first block that needs them, so learning works without any model.
class FxSpectralRecovery final : public PlanarEffect {
public:
    explicit FxSpectralRecovery(DSP_ID effectId);

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return m_learner ? Output::kNone : Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void SetPreview(bool on);
    HRESULT SetLearning(bool on);
    bool CreateEngines();
    std::size_t RunEngine(std::size_t channel, const PlanarBlock& block) const;

    neural::PresetBank<RecoverySettings> m_presets;
    bool m_preview = false;
    std::optional<CSpectrumLearner> m_learner;
    CModuleHolder m_library = LoadSonavexExLibrary();
    std::vector<std::unique_ptr<CSpectralRecoveryEngine>> m_engines;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
