#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/de_noise/noise_reduction_engine.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"
#include "sonavex/params/de_noise.h"

namespace sonavex {

/// Classic noise reduction: learns a noise spectrum from one passage and subtracts it from others.
/// A new format discards the profile; Reset and a change of mode keep it. A change between learning
/// and applying gives back what is held, and a change between the two ways of applying loses
/// nothing.
class FxDeNoise final : public PlanarEffect {
public:
    FxDeNoise();

    bool QueryParamFlag(const uint32_t*) override { return true; }
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    /// The current mode again changes nothing.
    void SetMode(uint32_t mode);
    void SetEngineModes();
    /// Appends what the engines hold to the output.
    void FinishPass();
    void ApplyLevels();
    /// Turns the output that came after `waiting` frames into the removed part where that is asked.
    void EmitOutput(std::size_t c, std::size_t waiting);

    uint32_t m_mode = params::de_noise::kApply;
    bool m_lastBlock = false;
    int32_t m_strengthLevel = 3;
    int32_t m_floorLevel = 3;

    std::vector<denoise::CNoiseReductionEngine> m_engines;
    OutputQueue m_dry;  // input that has no output yet, for the removed part
    OutputQueue m_output;
};

}  // namespace sonavex
