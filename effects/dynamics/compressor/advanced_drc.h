#pragma once

#include <array>
#include <cstdint>

#include "effects/dynamics/compressor/gain_follower.h"
#include "framework/channel_workers.h"
#include "framework/planar_effect.h"
#include "sonavex/params/compressor.h"

namespace sonavex {

/// A peak limiter, a compressor and an expander on each channel alone, without delay. The running
/// gains outlive a change of format; only Reset clears them.
class AdvancedDRC final : public PlanarEffect {
public:
    AdvancedDRC();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void LinkThresholds(uint32_t changedIndex);
    void UpdateCoefficients();

    std::array<float, params::compressor::kOutputGain + 1> m_settings{};  // by parameter index
    drc::Coefficients m_coefficients{};
    std::array<drc::GainFollower, kMaxChannels> m_followers;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
