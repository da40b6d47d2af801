/*
 * Turns the strength and level settings into changes to a denoised spectrum, in place. Apply picks
 * one of two controls, a gain limit or a kept share, and they meet without a jump at strength 60,
 * where the least gain is 1 and the share formula reaches 0. The restorer keeps history, so frames
 * must come in stream order.
 */
#include "effects/neural/denoise_general/post_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numeric/simd.h"

namespace sonavex::dnsgnr {
namespace {

constexpr uint32_t kNeutralStrength = 60;
constexpr float kCompression = 0.7f;
constexpr float kFloorDbPerPercent = 0.3f;

/// The floor is compressed least around the knee, where voices have their fundamental.
std::vector<float> Exponents(std::size_t bins) {
    constexpr std::size_t kKneeBin = 20;
    constexpr std::size_t kShapedBins = 128;
    std::vector<float> exponents =
        neural::FallingExponents(std::min(bins, kShapedBins), kKneeBin, kCompression);
    if (bins > kShapedBins) {
        // The factor rises from 0.8 at bin 0 through 0.9 at bin 10 to 0.99 at bin 19.
        for (std::size_t k = 0; k < kKneeBin; ++k)
            exponents[k] *= 1.0f - 0.2f * static_cast<float>(kKneeBin - k) / kKneeBin;
        exponents.resize(bins, 0.8f * kCompression);
    }
    return exponents;
}

// A ratio of 1 keeps a gain of about 1, a ratio of 2 gives 4 / (4 + 1) = 0.8, and very large
// ratios approach one half. leastGain bounds this from below: 1 at strength 60, 0.5 at 80, 0 at
// 100. kEpsilon keeps silent bins from dividing by zero.
SONAVEX_HOT_LOOP void LimitGain(std::span<const float> input, std::span<float> denoised,
                                float leastGain) {
    constexpr float kEpsilon = 1e-5f;
    for (std::size_t k = 0; k < denoised.size() / 2; ++k) {
        const float re = denoised[2 * k];
        const float im = denoised[2 * k + 1];
        const float before =
            std::sqrt(input[2 * k] * input[2 * k] + input[2 * k + 1] * input[2 * k + 1]);
        const float ratio = std::sqrt(re * re + im * im) / (before + kEpsilon);
        const float excess = std::max(ratio - 1.0f, 0.0f);
        const float gain =
            std::max(leastGain, ratio * ratio / (ratio * ratio + excess * excess + kEpsilon));
        denoised[2 * k] = re * gain;
        denoised[2 * k + 1] = im * gain;
    }
}

}  // namespace

void PostFilter::Apply(std::span<const float> input, std::span<float> denoised,
                       const neural::RemovalSettings& settings, std::size_t treatedBins) {
    if (!m_restorer || m_restorer->Bins() != treatedBins)
        m_restorer.emplace(Exponents(treatedBins), 4.0f / static_cast<float>(treatedBins - 1));

    const uint32_t strength = settings.strengthPercent;
    float keptShare = 0.0f;
    if (strength >= kNeutralStrength) {
        const float firmness =
            static_cast<float>(strength - kNeutralStrength) / (100 - kNeutralStrength);
        LimitGain(input, denoised.first(2 * treatedBins), 1.0f - firmness);
    } else {
        // Strength 0 keeps a share of 1, and strength 30 keeps 1 - 0.5^0.3, about 0.19.
        keptShare = static_cast<float>(
            1.0 - std::pow(static_cast<double>(strength) / kNeutralStrength, 0.3));
    }
    m_restorer->Apply(input, denoised, keptShare,
                      neural::FloorGain(settings.levelPercent, kFloorDbPerPercent));
    // Comes last, so that nothing the restorer writes above the limit survives.
    neural::CopyAboveLimit(input, denoised, treatedBins);
}

}  // namespace sonavex::dnsgnr
