/*
 * Fills the bins above each frame's cutoff from the octave below it. Run finds the passband as the
 * bins before the first kAboveCutoff marker and drops those nearest the cutoff; Extend then copies
 * the upper half of the rest upwards, lowered along a slope fitted to that half. Values are
 * logarithms of magnitude, so a tilt is an addition. Frames are handled independently.
 */
#include "siblings/inference/band_replicator.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"

namespace sonavex::models {
namespace {

/// The last bins below the cutoff lie on the slope of the filter that made it.
constexpr std::size_t kGuardBins = 4;
// -12 and -6 dB per octave, in log10 of a magnitude.
constexpr float kSteepestSlope = -0.6f;
constexpr float kFlattestSlope = -0.3f;

}  // namespace

BandReplicator::BandReplicator() {
    for (std::size_t k = 0; k < kBins; ++k) m_octaves[k] = std::log2(static_cast<float>(k + 1));
}

void BandReplicator::GetShape(uint32_t* inputValuesPerFrame, uint32_t* outputValuesPerFrame,
                              uint32_t* frames) {
    *inputValuesPerFrame = *outputValuesPerFrame = kBins;
    *frames = kFrames;
}

void BandReplicator::Run(const float* input, float* output) {
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<const float> row(input + f * kBins, kBins);
        const std::span<float> frame(output + f * kBins, kBins);
        const std::span<const float> passband(row.begin(), std::ranges::find(row, kAboveCutoff));
        // An empty passband counts as silent too, since all_of holds for no elements.
        const bool isSilent =
            std::ranges::all_of(passband, [](float value) { return value == kZeroBin; });
        // Eight bins are the least accepted: four remain after the guard, and the fit gets the
        // upper two, enough for a line.
        if (isSilent || passband.size() < 2 * kGuardBins) {
            std::ranges::fill(frame, kAboveCutoff);
        } else {
            Extend(passband.first(passband.size() - kGuardBins), frame);
        }
    }
}

void BandReplicator::Extend(std::span<const float> known, std::span<float> frame) const {
    std::ranges::copy(known, frame.begin());
    const std::size_t octaveStart = known.size() / 2;
    const std::size_t width = known.size() - octaveStart;
    // The clamp makes the continuation fall by at least 0.3 per octave even where the known octave
    // rises.
    const float slope =
        std::clamp(SlopePerOctave(known, octaveStart), kSteepestSlope, kFlattestSlope);
    // With 100 known bins, bins 50 to 99 are repeated from 100, 150 and so on. Bin 150 takes bin
    // 50 plus slope * log2(151 / 51), so later copies sink further.
    for (std::size_t start = known.size(); start < kBins; start += width) {
        for (std::size_t i = 0; i < std::min(width, kBins - start); ++i)
            frame[start + i] = known[octaveStart + i] +
                               slope * (m_octaves[start + i] - m_octaves[octaveStart + i]);
    }
}

/// By least squares, over the places from `first` up.
float BandReplicator::SlopePerOctave(std::span<const float> known, std::size_t first) const {
    const std::span<const float> y = known.subspan(first);
    const std::span<const float> x = std::span(m_octaves).subspan(first, y.size());
    const auto count = static_cast<double>(y.size());
    const double sumX = numeric::Sum(x);
    return static_cast<float>((numeric::Dot(x, y) - sumX * numeric::Sum(y) / count) /
                              (numeric::Dot(x, x) - sumX * sumX / count));
}

}  // namespace sonavex::models
