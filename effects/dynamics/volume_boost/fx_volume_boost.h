#pragma once

#include <cstdint>

#include "framework/planar_effect.h"

namespace sonavex {

/// Raises the level by whole decibels and clips at full scale. It keeps no signal state.
class FxVolumeBoost final : public PlanarEffect {
public:
    FxVolumeBoost();

    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t*, int32_t, uint8_t*, int32_t*) override { return E_NOTIMPL; }

private:
    BlockFrames PreferredBlock() const override { return {1000, 1000}; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    float m_gain = 1.0f;
    int16_t m_boost_db = 0;
};

}  // namespace sonavex
