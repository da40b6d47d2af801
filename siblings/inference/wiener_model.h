#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// Scales every bin by a Wiener gain against the noise that a derived class estimates.
class WienerModel : public dnsgnr::Inference {
public:
    void Run(float* input, float* output) final;
    void Release() final { std::default_delete<WienerModel>()(this); }
    void ResetState() override;
    void GetShape(uint32_t* valuesPerFrame, uint32_t* frames) final;

protected:
    /// The next block starts at this frame of the present one.
    static constexpr std::size_t kAdvance = kFrames - 2 * kContextFrames;

    explicit WienerModel(std::size_t bins);

    /// Sees the block as it came in, planes of real and of imaginary parts, frames of bins, and
    /// its powers as `EstimateNoise` will, before it does: for a model that tells noise by its
    /// phases too.
    virtual void Observe(std::span<const float> /*re*/, std::span<const float> /*im*/,
                         std::span<const float> /*powers*/) {}
    /// `powers` is the block, frame after frame. Frames that tell nothing are zero.
    virtual void EstimateNoise(std::span<const float> powers) = 0;
    virtual std::span<const float> NoisePower(std::size_t frame) = 0;

private:
    std::size_t m_bins;
    std::vector<float> m_powers;
    std::vector<float> m_gains;
    std::vector<float> m_cleanPower;
    std::vector<float> m_cleanPowerAtAdvance;
};

}  // namespace sonavex::models
