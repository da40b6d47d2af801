/*
 * Runs a model over blocks of complex spectra and hands the result back frame by frame. RunModel
 * copies the interleaved spectrum into separate real and imaginary planes in m_modelBuffer, lets
 * the model overwrite them and mends values that are not finite. FinishFrame reads its row from
 * that same buffer, so RunModel must have filled it for the block first. The post-filter then has
 * the last word on the frame.
 */
#include "effects/neural/denoise_general/denoise_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/numeric/vector_math.h"

namespace sonavex::dnsgnr {
namespace {

struct Shape {
    uint32_t valuesPerFrame = 0;
    uint32_t frames = 0;
};

Shape ShapeOf(Inference& model) {
    Shape shape;
    model.GetShape(&shape.valuesPerFrame, &shape.frames);
    return shape;
}

}  // namespace

// Two values make one complex bin, the least a row can hold. The frame count must match exactly
// because the buffer is laid out for kFrames rows. A model that reports nothing leaves the zeros
// of Shape and is refused.
bool HasUsableShape(Inference& model) {
    const Shape shape = ShapeOf(model);
    return shape.valuesPerFrame >= 2 && shape.frames == Inference::kFrames;
}

// The shape is read through m_model, as the parameter is empty once moved from. This relies on
// m_model being declared before m_valuesPerFrame, and that before m_modelBuffer.
DenoiseGeneral2::DenoiseGeneral2(neural::ModelPtr<Inference> model,
                                 const DenoiseGeneralConfig& config, uint32_t streamRate, Side side)
    : ResamplingEngine(config, streamRate, side),
      m_model(std::move(model)),
      m_valuesPerFrame(ShapeOf(*m_model).valuesPerFrame),
      m_modelBuffer(m_valuesPerFrame * Inference::kFrames),
      m_treatedBins(Bins()) {}

void DenoiseGeneral2::ResetState() {
    m_model->ResetState();
    m_postFilter.ResetHistory();
}

// The real plane fills the first half of the buffer and the imaginary plane the second. With 641
// model bins, imaginary frame 2 starts at 641 * (kFrames + 2).
std::span<float> DenoiseGeneral2::ModelRow(Part part, std::size_t frame) {
    const std::size_t modelBins = m_valuesPerFrame / 2;
    return std::span(m_modelBuffer)
        .subspan(part * m_modelBuffer.size() / 2 + frame * modelBins, std::min(modelBins, Bins()));
}

void DenoiseGeneral2::RunModel(const neural::SpectrumTable& block) {
    // The last run left its output here, and the loop below does not reach model bins that the
    // spectrum lacks.
    if (m_valuesPerFrame > 2 * Bins()) std::ranges::fill(m_modelBuffer, 0.0f);
    for (std::size_t frame = 0; frame < block.Rows(); ++frame) {
        const std::span<const float> spectrum = block[frame];
        const std::span<float> re = ModelRow(kReal, frame);
        const std::span<float> im = ModelRow(kImaginary, frame);
        for (std::size_t k = 0; k < re.size(); ++k) {
            re[k] = spectrum[2 * k];
            im[k] = spectrum[2 * k + 1];
        }
    }
    m_model->Run(m_modelBuffer.data(), m_modelBuffer.data());
    // A NaN or infinity anywhere makes the sum non-finite. If finite values merely overflow it,
    // the repair changes nothing.
    if (std::isfinite(numeric::Sum(m_modelBuffer))) return;
    RepairPlane(kReal, block);
    RepairPlane(kImaginary, block);
}

/// Fills gaps from their neighbours. What that cannot mend becomes the unprocessed value, but only
/// afterwards, or it would be smeared over the rest of the gap.
void DenoiseGeneral2::RepairPlane(Part part, const neural::SpectrumTable& block) {
    for (std::size_t frame = 0; frame < block.Rows(); ++frame) {
        const std::span<float> row = ModelRow(part, frame);
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Written in place, so a mended value counts as a neighbour for the bins and frames
            // after it.
            if (std::isnan(row[k])) row[k] = MeanOfNeighbours(part, frame, k);
        }
    }
    for (std::size_t frame = 0; frame < block.Rows(); ++frame) {
        const std::span<float> row = ModelRow(part, frame);
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (!std::isfinite(row[k])) row[k] = block[frame][2 * k + part];
        }
    }
}

/// Frame 0 and bin 0 are nobody's neighbours. Without any neighbour the answer is NaN.
float DenoiseGeneral2::MeanOfNeighbours(Part part, std::size_t frame, std::size_t bin) {
    // The first index to visit: 1 for indices 0 to 2, then index - 1, so 5 gives 4.
    const auto before = [](std::size_t index) { return std::max<std::size_t>(index, 2) - 1; };
    float sum = 0.0f;
    float count = 0.0f;
    for (std::size_t f = before(frame); f <= frame + 1 && f < Inference::kFrames; ++f) {
        const std::span<const float> row = ModelRow(part, f);
        for (std::size_t k = before(bin); k <= bin + 1 && k < row.size(); ++k) {
            if (std::isnan(row[k])) continue;
            sum += row[k];
            count += 1.0f;
        }
    }
    return sum / count;
}

void DenoiseGeneral2::FinishFrame(std::size_t frame, std::span<const float> input,
                                  std::span<float> output) {
    const std::span<const float> re = ModelRow(kReal, frame);
    const std::span<const float> im = ModelRow(kImaginary, frame);
    for (std::size_t k = 0; k < re.size(); ++k) {
        output[2 * k] = re[k];
        output[2 * k + 1] = im[k];
    }
    std::ranges::fill(output.subspan(2 * re.size()), 0.0f);
    m_postFilter.Apply(input, output, m_settings, m_treatedBins);
}

}  // namespace sonavex::dnsgnr
