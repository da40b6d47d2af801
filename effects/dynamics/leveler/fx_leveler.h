#pragma once

#include <cstdint>
#include <memory>

#include "effects/dynamics/leveler/volume_booster.h"
#include "framework/library_loading.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Brings a recording to a steady loudness in two passes. The engine that decides the gains and
/// the stage that applies them are companion modules; without either, formats are refused.
class FxLeveler final : public PlanarEffect {
public:
    FxLeveler();

    /// Never reports the format: E_FAIL before one is set, and E_NOTIMPL afterwards.
    HRESULT GetInputType(AudioFormat* format) override;
    bool QueryParamFlag(const uint32_t* /*index*/) override { return true; }
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    struct ReleaseEngine {
        void operator()(leveler::Engine* engine) const { engine->Release(); }
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return m_analysing ? Output::kNone : Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    // In this order: the engine goes before its module and before the booster that it calls.
    leveler::VolumeBoosterImp m_booster;
    CModuleHolder m_library;
    std::unique_ptr<leveler::Engine, ReleaseEngine> m_leveler;
    float m_target_level = -20.0f;
    float m_range = 3.0f;
    uint32_t m_blockFrames = 0;
    bool m_analysing = true;
};

}  // namespace sonavex
