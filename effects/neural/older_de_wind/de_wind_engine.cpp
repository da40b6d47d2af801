/*
 * Supplies MaskingEngine with a model that works on compressed spectra. ApplyModel compresses the
 * real and imaginary parts, lets the model replace its buffer with sigmoids, turns these into
 * complex masks, and multiplies and expands the bins. BandLimit then tells the base class from
 * which bin on the input passes through untouched.
 */
#include "effects/neural/older_de_wind/de_wind_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sonavex/companions/inference.h"

namespace sonavex::dewind {
namespace {

constexpr std::size_t kModelBins = OpenVinoModel::kBins;
// The bin spacing of a 32 ms frame: at 16000 Hz that is 512 samples, and 16000 / 512 = 31.25.
constexpr float kBinSpacingHz = 31.25f;

std::vector<float> FloorExponents(std::size_t frameSize) {
    std::vector<float> exponents = neural::FallingExponents(kModelBins, 20, 0.7f);
    // The length of this list sets UsedBins(). At 2000 Hz a frame has 64 samples and so 33 bins.
    exponents.resize(std::min(kModelBins, frameSize / 2 + 1));  // rates below 4 kHz have fewer bins
    return exponents;
}

// A negative number has no real power for a fractional exponent, so the sign is set aside and put
// back: -4 with exponent 0.5 gives -2.
float SignedPower(float value, float exponent) {
    return std::copysign(std::pow(std::abs(value), exponent), value);
}

// Undoes a sigmoid to recover a mask value of either sign: 0.5 gives 0 and 0.73 about 1. The
// margin limits the result to about 13.8 either way.
float Logit(float sigmoid) {
    constexpr float kMargin = 1e-6f;  // a saturated sigmoid has no finite logit
    const float limited = std::clamp(sigmoid, kMargin, 1.0f - kMargin);
    return std::log(limited / (1.0f - limited));
}

/// Masks compressed bins and expands them again. A mask that is not a number leaves its bin alone.
void ApplyModelOutput(std::span<const float> sigmoids, std::span<float> bins) {
    constexpr float kExpansion = 1.0f / OpenVinoModel::kCompression;
    for (std::size_t k = 0; k < bins.size() / 2; ++k) {
        // A row of sigmoids holds the real parts of all model bins, then the imaginary parts,
        // whereas `bins` alternates the two. The offset is kModelBins even where fewer bins are in
        // use.
        const bool isUsable = std::isfinite(sigmoids[k]) && std::isfinite(sigmoids[kModelBins + k]);
        // The neutral mask is 1 + 0i, which returns the bin unchanged after expansion.
        const float maskRe = isUsable ? Logit(sigmoids[k]) : 1.0f;
        const float maskIm = isUsable ? Logit(sigmoids[kModelBins + k]) : 0.0f;
        // Both parts are read before either is written, because each product needs the two. 1 + 2i
        // under a mask of 0 + 1i becomes -2 + 1i before expansion.
        const float re = bins[2 * k];
        const float im = bins[2 * k + 1];
        bins[2 * k] = SignedPower(re * maskRe - im * maskIm, kExpansion);
        bins[2 * k + 1] = SignedPower(re * maskIm + im * maskRe, kExpansion);
    }
}

}  // namespace

DeWind::DeWind(std::size_t frameSize, std::unique_ptr<neural::MaskModel> model)
    : MaskingEngine({.frameSize = frameSize,
                     .hop = frameSize / kHopsPerFrame,
                     .weighting = neural::CStftFramer::Weighting::kPerSample,
                     .framesPerBlock = OpenVinoModel::kFrames,
                     .exponents = FloorExponents(frameSize),
                     .floorDbPerPercent = 0.3f}),
      m_model(std::move(model)),
      m_modelBuffer(OpenVinoModel::kValues) {}

// Rows have the model's full width at every rate.
std::span<float> DeWind::ModelRow(std::size_t frame) {
    return std::span(m_modelBuffer).subspan(frame * 2 * kModelBins, 2 * kModelBins);
}

void DeWind::ApplyModel(const neural::SpectrumTable& block, neural::SpectrumTable& processed) {
    const std::size_t values = 2 * UsedBins();
    // The buffer still holds the last sigmoids, and the loop below does not reach the model bins
    // that a low rate lacks.
    std::ranges::fill(m_modelBuffer, 0.0f);
    for (std::size_t i = 0; i < block.Rows(); ++i) {
        // The compressed values go to two places because Infer overwrites its buffer, while the
        // masks still need the bins they apply to.
        for (std::size_t v = 0; v < values; ++v)
            ModelRow(i)[v] = processed[i][v] =
                SignedPower(block[i][v], OpenVinoModel::kCompression);
    }
    const bool hasMask = m_model->Infer(m_modelBuffer);
    for (std::size_t i = 0; i < block.Rows(); ++i) {
        if (hasMask) {
            ApplyModelOutput(ModelRow(i), processed[i].first(values));
        } else {
            // Without a mask the uncompressed frame is restored, as `processed` holds compressed
            // values by now.
            processed.SetRow(i, block[i]);
        }
    }
}

// Rounds down to whole bins: 1100 Hz gives 1100 / 31.25 = 35.2, so bins 0 to 34 are treated and
// bin 35 upward passes through.
std::size_t DeWind::BandLimit(const neural::RemovalSettings& settings) const {
    return std::min(static_cast<std::size_t>(static_cast<float>(settings.cutoffHz) / kBinSpacingHz),
                    UsedBins());
}

}  // namespace sonavex::dewind
