#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/phase_steadiness.h"
#include "siblings/inference/quiet_comodulation.h"
#include "siblings/inference/statistics.h"
#include "siblings/inference/steady_offset.h"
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

/// Takes the noise of each bin from its quietest moments in this block and the one before, and
/// then lowers it where those moments hold music rather than noise: where the bin's phase turns
/// steadily, as in a held note, or where it falls quiet together with the band around it, as music
/// does between phrases. There the noise is taken from the bins above, which it may not exceed
/// toward the bass. Toward the bass it may also rise no faster than it falls across the upper
/// band, and the bins below the bass notes follow the bins above them where those hold music. A
/// constant offset is kept, as it is no noise.
/// Digital silence cannot be told from padding and is left out, so a clean voice that pauses in
/// digital silence makes its quietest frames the noise, and loses a little of itself.
class SteadyNoiseModel final : public WienerModel {
public:
    SteadyNoiseModel();

    void ResetState() override;

private:
    static constexpr std::size_t kBins = 641;
    static constexpr std::size_t kRows = kAdvance + kFrames;
    static constexpr std::size_t kMiddleBin = 320;  // a quarter of the rate
    static constexpr std::size_t kBassBins = 2;     // where rumble and the deepest bass lie
    static constexpr float kSteepestNoiseDbPerOctave = 4.5f;

    void Observe(std::span<const float> re, std::span<const float> im,
                 std::span<const float> powers) override;
    void EstimateNoise(std::span<const float> powers) override;
    std::span<const float> NoisePower(std::size_t) override { return m_noise; }

    std::size_t KeepLiveRows(std::span<const float> powers);
    void EstimateQuietNoise();
    void FindMusic(std::span<const float> live);
    void EstimateSteadiness(std::span<const float> live);
    void LowerUnderMusic();
    void FindFloor();
    void CapRise();
    void LowerUnderBass();

    PhaseSteadiness m_phase{kFrames, kBins};
    QuietCoModulation m_coModulation{kBins};
    SteadyOffset<kFrames> m_offset;
    std::vector<float> m_liveFrames;
    std::vector<float> m_liveSteadiness;
    std::size_t m_earlierFrames = 0;  // the first rows, left by the block before
    std::size_t m_rowsBeforeAdvance = 0;
    std::vector<float> m_quantiles;
    std::vector<float> m_quietNoise;
    std::vector<float> m_quiet;
    std::vector<float> m_steadiness;
    std::vector<float> m_steadinessSum;
    std::vector<float> m_quietCount;
    std::vector<float> m_music;
    std::vector<float> m_floor;
    std::vector<float> m_cap;
    std::vector<float> m_noise;
};

}  // namespace sonavex::models
