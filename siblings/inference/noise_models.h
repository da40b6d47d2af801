#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/statistics.h"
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

    /// The block as it came in, real parts and imaginary parts, for a model that tells noise by its
    /// phases too. Called before EstimateNoise.
    virtual void ReadSpectra(std::span<const float> /*real*/,
                             std::span<const float> /*imaginary*/) {}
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

/// Takes the noise of each bin from its quietest moments in this block and the one before.
/// Digital silence cannot be told from padding and is left out, so a clean voice that pauses in
/// digital silence makes its quietest frames the noise, and loses a little of itself.
class SteadyNoiseModel final : public WienerModel {
public:
    SteadyNoiseModel();

    void ResetState() override;

private:
    static constexpr std::size_t kBins = 641;

    void EstimateNoise(std::span<const float> powers) override;
    std::span<const float> NoisePower(std::size_t) override { return m_noise; }

    std::vector<float> m_liveFrames;
    std::size_t m_earlierFrames = 0;  // the first rows, left by the block before
    std::vector<float> m_quantiles;
    std::vector<float> m_noise;
};

}  // namespace sonavex::models
