/*
 * Puts back part of what a model took out of a spectrum. Apply compares the magnitudes before and
 * after the model, returns one share of the loss at once, compresses the rest and adds its running
 * average as a floor. The history and its sums carry over from frame to frame, so a restorer
 * belongs to one signal whose frames come in order.
 */
#include "effects/neural/common/residual_restorer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dsp/decibels.h"
#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::neural {
namespace {

constexpr std::size_t kHistoryFrames = 188;
constexpr float kPivot = 1e-6f;

/// Adds the kept share to `output`, and leaves the rest in `removed` in units of the pivot. A bin
/// from which the model took nothing counts as the pivot itself.
SONAVEX_HOT_LOOP void SplitResidual(std::span<const float> input, std::span<float> output,
                                    float keptShare, float toPivots, std::span<float> removed) {
    for (std::size_t k = 0; k < removed.size(); ++k) {
        const float residual = std::max(input[k] - output[k], 0.0f);
        const float kept = residual * keptShare;
        output[k] += kept;
        // A value of 1 stays 1 under any exponent, and it keeps a bin without residual from
        // handing a zero to the logarithm in Apply.
        removed[k] = residual <= 0.0f ? 1.0f : (residual - kept) * toPivots;
    }
}

SONAVEX_HOT_LOOP void ReplaceOldest(std::span<const float> newest, std::span<float> oldest,
                                    std::span<double> sums) {
    for (std::size_t k = 0; k < sums.size(); ++k) {
        // The comparison fails for NaN as well as infinity, and both become 0. Once in the running
        // sum, such a value could not be subtracted out again.
        const float value = newest[k] <= std::numeric_limits<float>::max() ? newest[k] : 0.0f;
        sums[k] += static_cast<double>(value) - oldest[k];
        oldest[k] = value;
    }
}

SONAVEX_HOT_LOOP void AddFloor(std::span<const double> sums, float gain,
                               std::span<const float> ceiling, std::span<float> output) {
    for (std::size_t k = 0; k < sums.size(); ++k) {
        const float floor = std::max(static_cast<float>(sums[k]), 0.0f) * gain;
        // The ceiling also lowers a bin that the model made louder than the input, even when the
        // gain is 0.
        output[k] = std::min(output[k] + floor, ceiling[k]);
    }
}

}  // namespace

ResidualRestorer::ResidualRestorer(std::vector<float> exponents, float amplitudeScale)
    : m_exponents(std::move(exponents)),
      m_amplitudeScale(amplitudeScale),
      m_inputMagnitudes(Bins()),
      m_outputMagnitudes(Bins()),
      m_floor(Bins()),
      m_history(kHistoryFrames, Bins()),
      m_sums(Bins()) {}

void ResidualRestorer::Apply(std::span<const float> input, std::span<float> processed,
                             float keptShare, float floorGain) {
    const float toPivots = m_amplitudeScale / kPivot;
    numeric::Magnitude(input, m_inputMagnitudes);
    numeric::Magnitude(processed, m_outputMagnitudes);
    SplitResidual(m_inputMagnitudes, m_outputMagnitudes, keptShare, toPivots, m_floor);

    // These three steps raise each bin to its exponent: 10000 pivots with an exponent of 0.5
    // become 100 pivots.
    numeric::Log(m_floor, m_floor);
    numeric::Multiply(m_floor, m_exponents, m_floor);
    numeric::Exp(m_floor, m_floor);
    ReplaceOldest(m_floor, m_history[m_framesSeen++ % kHistoryFrames], m_sums);

    // The counter has already moved on, so the divisor is at least 1, and early averages cover
    // just the frames seen so far.
    const auto frames = static_cast<float>(std::min(m_framesSeen, kHistoryFrames));
    AddFloor(m_sums, floorGain / (frames * toPivots), m_inputMagnitudes, m_outputMagnitudes);
    numeric::ImposeMagnitudes(m_outputMagnitudes, processed);
    processed[1] = 0.0f;
}

// Rows and sums must be cleared together, because each sum has to equal the total of its column.
void ResidualRestorer::ClearHistory() {
    for (std::size_t row = 0; row < kHistoryFrames; ++row) std::ranges::fill(m_history[row], 0.0f);
    std::ranges::fill(m_sums, 0.0);
    m_framesSeen = 0;
}

// With 6 bins, a knee at 3 and a compression of 0.35, bins 0 to 3 get 0.35, bin 4 about 0.327 and
// bin 5 about 0.303. A knee at or beyond `bins` skips the loop, and with it the division by zero.
std::vector<float> FallingExponents(std::size_t bins, std::size_t kneeBin, float compression) {
    std::vector<float> exponents(bins, compression);
    for (std::size_t k = kneeBin; k < bins; ++k)
        exponents[k] *=
            1.0f - 0.2f * static_cast<float>(k - kneeBin) / static_cast<float>(bins - kneeBin);
    return exponents;
}

// Level 60 at 0.5 dB per percent gives 60 * 0.5 - 10 = 20 dB.
float FloorGain(uint32_t levelPercent, float dbPerPercent) {
    return levelPercent > 0 ? DbToGain(static_cast<float>(levelPercent) * dbPerPercent - 10.0f)
                            : 0.0f;
}

void CopyAboveLimit(std::span<const float> input, std::span<float> processed,
                    std::size_t firstBin) {
    std::ranges::copy(input.subspan(2 * firstBin), processed.subspan(2 * firstBin).begin());
}

}  // namespace sonavex::neural
