#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/dynamics/reverb/reverb_channel.h"
#include "framework/planar_effect.h"
#include "sonavex/params/reverb.h"

namespace sonavex::reverbv2 {

/// A room reverb on each channel alone. The output is as long as the input, so a host that wants
/// the tail feeds silence.
class Reverbv2 final : public PlanarEffect {
public:
    Reverbv2();

    /// A refusal keeps the earlier format.
    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    /// Forgets the format and every setting as well.
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    BlockFrames PreferredBlock() const override { return {4096, 4096}; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void RestoreDefaults();
    HRESULT SelectPreset(uint32_t number);
    void Rebuild();

    std::array<uint32_t, params::reverb::kDryLevel + 1> m_settings{};  // by parameter index
    std::vector<ReverbChannel> m_channels;  // emptied to have the next block rebuild them
};

}  // namespace sonavex::reverbv2
