#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/restoration/deplosive/de_plosive.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"

namespace sonavex {

struct PlosiveSettings {
    int32_t cutoffHz;
    int32_t strength;
    int32_t sensitivity;
};

/// Lowers the bass for as long as a "p" or "b" pops. The output trails the input by one to two hops
/// until a block is marked as the last.
class FxDePlosive final : public PlanarEffect {
public:
    FxDePlosive();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {deplosive::kHop, 3 * deplosive::kHop}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void Edit(int32_t& setting, int32_t value);
    void SelectPreset(int32_t preset);
    void ApplySettings();

    bool m_lastBlock = false;
    int32_t m_preset = 0;
    PlosiveSettings m_settings;
    std::vector<std::unique_ptr<deplosive::DePlosive>> m_engines;
    OutputQueue m_output;
};

}  // namespace sonavex
