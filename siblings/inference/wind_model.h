/*
 * Supplies the noise estimate for the base class's Run, which calls Observe, then EstimateNoise,
 * then NoisePower for each frame.
 */
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "siblings/inference/gust_estimator.h"
#include "siblings/inference/noise_models.h"

namespace sonavex::models {

/// Removes wind, which it tells from the programme by its wandering phases.
class WindModel final : public WienerModel {
public:
    explicit WindModel(const WindConstants& constants) : WienerModel(kBins), m_gusts(constants) {}

private:
    static constexpr std::size_t kBins = 257;

    // Keeps views into Run's input, not copies, for the EstimateNoise call that follows in the
    // same Run; they must not be read after it.
    void Observe(std::span<const float> real, std::span<const float> imaginary,
                 std::span<const float> /*powers*/) override {
        m_real = real;
        m_imaginary = imaginary;
    }
    void EstimateNoise(std::span<const float> powers) override {
        m_gusts.Update(powers, m_real, m_imaginary);
    }
    // The result is a view of m_noise, which the next call overwrites.
    std::span<const float> NoisePower(std::size_t frame) override {
        m_gusts.NoisePower(frame, m_noise);
        return m_noise;
    }

    std::span<const float> m_real;
    std::span<const float> m_imaginary;
    GustEstimator<kFrames, kBins> m_gusts;
    std::array<float, kBins> m_noise{};
};

}  // namespace sonavex::models
