#pragma once

#include <array>
#include <cstdint>

#include "effects/dynamics/delay/delay_line.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Echoes with feedback, one line per channel, clipped at full scale.
class FxDelay final : public PlanarEffect {
public:
    FxDelay();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    HRESULT ProcessBlock(PlanarBlock& block) override;

    int16_t m_timeMs = 1000;
    float m_position;
    // Negative levels are kept as they were set, and act as 0.
    int16_t m_dryPercent = 100;
    int16_t m_delayedPercent = 50;
    int16_t m_feedbackPercent = 50;
    std::array<CDelayLine, kMaxChannels> m_lines;
};

}  // namespace sonavex
