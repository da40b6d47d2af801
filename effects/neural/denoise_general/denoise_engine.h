#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/neural/common/model_library.h"
#include "effects/neural/common/resampling_engine.h"
#include "effects/neural/denoise_general/post_filter.h"

namespace sonavex::dnsgnr {

using DenoiseGeneralConfig = neural::BlockLayout;

constexpr DenoiseGeneralConfig ConfigWithFrameSize(uint32_t internalRate, std::size_t frameSize) {
    return {internalRate, frameSize, frameSize / 2, Inference::kFrames, Inference::kContextFrames};
}

/// Whether the engine can work with the shape that a model reports.
bool HasUsableShape(Inference& model);

/// Denoises one mono stream, or a pair, with a model of its own. Bins beyond the model's leave it
/// as zeros.
class DenoiseGeneral2 : public neural::ResamplingEngine {
public:
    DenoiseGeneral2(neural::ModelPtr<Inference> model, const DenoiseGeneralConfig& config,
                    uint32_t streamRate, Side side = Side::kNone);

    /// For all frames that are not finished yet.
    virtual void Configure(const neural::RemovalSettings& settings) { m_settings = settings; }
    /// Clears what Reset leaves: the model's state and the post-filter's history.
    void ResetState();

protected:
    /// Only the bins below the limit are treated.
    void SetBandLimit(std::size_t bins) { m_treatedBins = bins; }

private:
    enum Part : std::size_t { kReal = 0, kImaginary = 1 };

    void RunModel(const neural::SpectrumTable& block) override;
    void FinishFrame(std::size_t frame, std::span<const float> input,
                     std::span<float> output) override;

    /// The bins that the model and the spectrum have in common.
    std::span<float> ModelRow(Part part, std::size_t frame);
    void RepairPlane(Part part, const neural::SpectrumTable& block);
    float MeanOfNeighbours(Part part, std::size_t frame, std::size_t bin);

    neural::ModelPtr<Inference> m_model;
    std::size_t m_valuesPerFrame;
    std::vector<float> m_modelBuffer;
    PostFilter m_postFilter;
    neural::RemovalSettings m_settings{};
    std::size_t m_treatedBins;
};

}  // namespace sonavex::dnsgnr
