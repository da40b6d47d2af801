#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/neural/common/model_library.h"
#include "effects/neural/common/resampling_engine.h"

namespace sonavex {

using SpectralRecoveryConfig = neural::BlockLayout;

/// The internal rate and the frame grow together, which keeps the bins about 46.9 Hz apart.
SpectralRecoveryConfig SpectralRecoveryConfigFor(uint32_t streamRate);

struct RecoverySettings {
    uint32_t cutoffHz;
    uint32_t crossfadeSteps;  ///< Of 12 Hz.
    uint32_t gainPercent;
};

/// Raises the bins above a cutoff to the magnitudes that a model predicts from those below it. No
/// bin is ever lowered, and all keep their phase.
class CSpectralRecoveryEngine final : public neural::ResamplingEngine {
public:
    static bool HasUsableShape(SpectralRecoveryModel& model);

    CSpectralRecoveryEngine(neural::ModelPtr<SpectralRecoveryModel> model, uint32_t streamRate);

    /// The cutoff lies between 4.5 and 20 kHz.
    void Configure(const RecoverySettings& settings);

private:
    struct Shape {
        uint32_t inputValues = 0;
        uint32_t outputValues = 0;
        uint32_t frames = 0;
    };

    static Shape ShapeOf(SpectralRecoveryModel& model);

    void RunModel(const neural::SpectrumTable& block) override;
    void FinishFrame(std::size_t frame, std::span<const float> input,
                     std::span<float> output) override;

    neural::ModelPtr<SpectralRecoveryModel> m_model;
    Shape m_shape;
    std::vector<float> m_modelInput;
    std::vector<float> m_modelOutput;
    std::vector<float> m_magnitudes;
    std::vector<float> m_predicted;

    std::size_t m_cutoffBin = 0;
    std::size_t m_crossfadeBins = 0;
    float m_gain = 0.0f;
};

}  // namespace sonavex
