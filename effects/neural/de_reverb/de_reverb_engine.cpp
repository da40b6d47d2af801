/*
 * Runs a block of spectra through a gain model as magnitudes and phases. The magnitudes are laid
 * out for the model, scaled by its gains and given reconstructed phases before they return to
 * Cartesian form. The model's buffer and the history of the phase transform last from block to
 * block, so blocks must come in stream order.
 */
#include "effects/neural/de_reverb/de_reverb_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/numeric/vector_math.h"
#include "sonavex/companions/inference.h"

namespace sonavex::dereverb {
namespace {

constexpr std::size_t kFrames = DeReverbModel::kFrames;
constexpr std::size_t kPhaseContextFrames = 4;
constexpr int kPhaseIterations = 6;
constexpr float kPhaseMomentum = 0.99f;

// At 48000 Hz the frame size is 3072, which gives 1536 bins or the model's count if that is lower.
// The exponent is 0.35 up to a third of the bins, then falls towards 0.28.
std::vector<float> FloorExponents(std::size_t frameSize) {
    const std::size_t bins = std::min(frameSize / 2, DeReverbModel::kBins);
    return neural::FallingExponents(bins, bins / 3, 0.35f);
}

}  // namespace

DeReverb::DeReverb(std::size_t frameSize, std::unique_ptr<neural::MaskModel> model)
    : MaskingEngine({.frameSize = frameSize,
                     .hop = frameSize / kHopsPerFrame,
                     .weighting = neural::CStftFramer::Weighting::kByMean,
                     .framesPerBlock = kFrames,
                     .exponents = FloorExponents(frameSize),
                     .floorDbPerPercent = 0.5f}),
      m_model(std::move(model)),
      m_modelBuffer(2 * DeReverbModel::kRegionSize),
      m_phaseTransform(frameSize, frameSize / kHopsPerFrame, kPhaseContextFrames),
      m_magnitudes(kFrames, std::vector<float>(Bins())),
      m_phases(m_magnitudes) {}

void DeReverb::Reset() {
    MaskingEngine::Reset();
    m_phaseTransform.ClearHistory();
}

void DeReverb::ApplyModel(const neural::SpectrumTable& block, neural::SpectrumTable& processed) {
    for (std::size_t i = 0; i < kFrames; ++i)
        numeric::CartesianToPolar(block[i], m_magnitudes[i], m_phases[i]);
    BuildModelInput();
    // If inference fails, the magnitudes stay those of the input, and the block still goes through
    // phase reconstruction.
    if (m_model->Infer(m_modelBuffer)) ApplyModelOutput();
    m_phaseTransform.ReconstructPhase(m_magnitudes, m_phases, kPhaseIterations, kPhaseMomentum);
    // Only the used bins are written; this method leaves the higher bins of `processed` as they
    // were.
    for (std::size_t i = 0; i < kFrames; ++i)
        numeric::PolarToCartesian(std::span(m_magnitudes[i]).first(UsedBins()), m_phases[i],
                                  processed[i]);
}

// Writes the first half of the buffer alone, since the other half holds what the model keeps
// between blocks. Values are ordered by bin and then by frame, so bin 2 of frame 5 lies at 2 *
// kFrames + 5.
void DeReverb::BuildModelInput() {
    const std::span<float> region = std::span(m_modelBuffer).first(DeReverbModel::kRegionSize);
    for (std::size_t k = 0; k < UsedBins(); ++k) {
        for (std::size_t i = 0; i < kFrames; ++i) region[k * kFrames + i] = m_magnitudes[i][k];
    }
    // The gains of the previous block were returned in this same region, so bins beyond the used
    // ones have to be zeroed each time.
    std::ranges::fill(region.subspan(UsedBins() * kFrames), 0.0f);
}

void DeReverb::ApplyModelOutput() {
    for (std::size_t k = 0; k < UsedBins(); ++k) {
        for (std::size_t i = 0; i < kFrames; ++i) {
            const float gain = m_modelBuffer[k * kFrames + i];
            // A gain that is NaN or infinite leaves its magnitude unchanged, which keeps it out of
            // the phase reconstruction and the overlap-add.
            if (std::isfinite(gain)) m_magnitudes[i][k] *= gain;
        }
    }
}

}  // namespace sonavex::dereverb
