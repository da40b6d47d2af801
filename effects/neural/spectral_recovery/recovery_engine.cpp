/*
 * Predicts the magnitudes of high bins from the low ones and merges them into the spectrum.
 * RunModel fills the model's input for a whole block of frames and runs it once; FinishFrame then
 * reads its own frame's row from m_modelOutput, so it must follow the RunModel of the same block.
 * Configure has to come before both, as a cutoff bin of 0 would make the row index negative.
 * m_magnitudes is scratch space that both steps overwrite.
 */
#include "effects/neural/spectral_recovery/recovery_engine.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "effects/neural/common/sample_rates.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

constexpr float kBinSpacingHz = 46.875f;  // for both rate families
constexpr uint32_t kCrossfadeStepHz = 12;

// Rounds down: 4500 Hz gives bin 96 and 20000 Hz gives 426. In the 44100 family the bins are
// really about 46.915 Hz apart, so bin 426 lies near 19986 Hz.
std::size_t BinsIn(uint32_t hertz) {
    return static_cast<std::size_t>(static_cast<float>(hertz) / kBinSpacingHz);
}

}  // namespace

SpectralRecoveryConfig SpectralRecoveryConfigFor(uint32_t streamRate) {
    const uint32_t baseRate = neural::BaseRateOf(streamRate);
    // Rounds up, so the internal rate is never below the stream's. With a base of 48000, a 96000
    // Hz stream gives 2, hence a frame of 2048 and a quarter of it, 512.
    const uint32_t multiple = (streamRate + baseRate - 1) / baseRate;
    const std::size_t frameSize = (baseRate == 44100 ? 940 : 1024) * std::size_t{multiple};
    return {baseRate * multiple, frameSize, frameSize / 4, SpectralRecoveryModel::kFrames};
}

CSpectralRecoveryEngine::Shape CSpectralRecoveryEngine::ShapeOf(SpectralRecoveryModel& model) {
    Shape shape;
    model.GetShape(&shape.inputValues, &shape.outputValues, &shape.frames);
    return shape;
}

bool CSpectralRecoveryEngine::HasUsableShape(SpectralRecoveryModel& model) {
    const Shape shape = ShapeOf(model);
    // RunModel writes one value per bin up to the cutoff into each row, so a row must hold the
    // highest cutoff. The frame count must match the one in the block layout.
    return shape.inputValues >= SpectralRecoveryModel::kHighestCutoffBin &&
           shape.frames == SpectralRecoveryModel::kFrames;
}

// The members are initialised in their declared order: the shape is read from m_model, as the
// parameter is empty after the move, and the buffers are sized from that shape.
CSpectralRecoveryEngine::CSpectralRecoveryEngine(neural::ModelPtr<SpectralRecoveryModel> model,
                                                 uint32_t streamRate)
    : ResamplingEngine(SpectralRecoveryConfigFor(streamRate), streamRate),
      m_model(std::move(model)),
      m_shape(ShapeOf(*m_model)),
      m_modelInput(std::size_t{m_shape.frames} * m_shape.inputValues),
      m_modelOutput(std::size_t{m_shape.frames} * m_shape.outputValues),
      m_magnitudes(Bins()),
      m_predicted(Bins()) {}

void CSpectralRecoveryEngine::Configure(const RecoverySettings& settings) {
    m_cutoffBin = BinsIn(settings.cutoffHz);
    // At the defaults, 20 steps are 240 Hz or 5 bins, so the fade covers bins 91 to 95 below
    // cutoff bin 96.
    m_crossfadeBins = std::min(BinsIn(settings.crossfadeSteps * kCrossfadeStepHz),
                               m_cutoffBin - 1);  // bin 0 is never predicted
    m_gain = static_cast<float>(settings.gainPercent) / 100.0f;
}

void CSpectralRecoveryEngine::RunModel(const neural::SpectrumTable& block) {
    const std::span<float> magnitudes = std::span(m_magnitudes).first(m_cutoffBin);
    for (std::size_t frame = 0; frame < block.Rows(); ++frame) {
        const std::span<float> row =
            std::span(m_modelInput).subspan(frame * m_shape.inputValues, m_shape.inputValues);
        // Skips the complex pair of bin 0, so value k of a row belongs to bin k + 1.
        numeric::Magnitude(block[frame].subspan(2), magnitudes);
        numeric::Log10(magnitudes, row.first(m_cutoffBin));
        // The logarithm of zero is minus infinity, so silent bins get the model's own marker. The
        // test needs the linear magnitudes, which is why the logarithms go to a separate span.
        for (std::size_t k = 0; k < magnitudes.size(); ++k)
            row[k] = magnitudes[k] <= 0.0f ? SpectralRecoveryModel::kZeroBin : row[k];
        std::ranges::fill(row.subspan(m_cutoffBin), SpectralRecoveryModel::kAboveCutoff);
    }
    m_model->Run(m_modelInput.data(), m_modelOutput.data());
}

void CSpectralRecoveryEngine::FinishFrame(std::size_t frame, std::span<const float> input,
                                          std::span<float> output) {
    std::ranges::copy(input, output.begin());
    const std::size_t firstBin = m_cutoffBin - m_crossfadeBins;
    // The outputs stand for bins 1 to outputValues, hence the 1 added for an exclusive end. Bins
    // beyond it keep their input.
    const std::size_t endBin = std::min<std::size_t>(m_shape.outputValues + std::size_t{1}, Bins());
    if (firstBin >= endBin) return;

    const std::span<float> band = output.subspan(2 * firstBin);
    const std::span<float> predicted = std::span(m_predicted).first(endBin - firstBin);
    const std::span<float> magnitudes = std::span(m_magnitudes).first(predicted.size());
    numeric::Exp10(std::span(m_modelOutput).subspan(frame * m_shape.outputValues + firstBin - 1),
                   predicted);
    // The prediction fades in below the cutoff: with 5 bins the factors are 0, 0.2, 0.4, 0.6 and
    // 0.8, and from the cutoff on it counts in full.
    for (std::size_t i = 0; i < std::min(m_crossfadeBins, predicted.size()); ++i)
        predicted[i] *= static_cast<float>(i) / static_cast<float>(m_crossfadeBins);

    numeric::Magnitude(band, magnitudes);
    for (std::size_t i = 0; i < magnitudes.size(); ++i) {
        // Exp10 can overflow to infinity, and a NaN fails the comparison too; both become 0, which
        // leaves the input's magnitude in place.
        const float finite =
            predicted[i] <= std::numeric_limits<float>::max() ? predicted[i] : 0.0f;
        magnitudes[i] = std::max(magnitudes[i], m_gain * finite);
    }
    numeric::ImposeMagnitudes(magnitudes, band);
}

}  // namespace sonavex
