#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/restoration/declick_ar/ar2_declick.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// As the host set them, in range or not.
struct DeclickPreset {
    float threshold;
    int32_t mergeDistance;
    int32_t clickLength;
};

/// Replaces the samples that a model of the surrounding sound cannot explain. Each empty block
/// drains one hop, or more after a new click length, until something comes out.
class FxDeClick final : public PlanarEffect {
public:
    FxDeClick();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {2048, 4096}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    const DeclickPreset& Preset() const;
    DeclickPreset& PresetForEditing();
    HRESULT SelectPreset(uint32_t index);
    void SetLink(bool linked);
    void ApplyDetection();
    void RestartEngines();
    void RunEngine(const PlanarBlock& block, std::size_t channel);

    DeclickPreset m_custom;
    uint32_t m_preset_index = 0;
    bool m_link_channels = false;
    std::vector<std::unique_ptr<declick_ar::CArDeclickChannel>> m_engines;
    OutputQueue m_output;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
