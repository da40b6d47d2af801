/*
 * Compares each bin's coefficient with a noise profile and turns the depth below it into a gain.
 * Update runs three steps that share m_gains: the gain itself, a spread over neighbouring bins,
 * and a decaying hold over earlier frames. The spread result goes into a ring slot before the
 * hold, so a held gain is not held again by later frames.
 */
#include "effects/restoration/de_hiss/spectral_gate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {

SpectralGate::SpectralGate(std::size_t bins) : m_kneeRamp(bins), m_depths(bins), m_gains(bins) {
    m_ring.fill(m_gains);
    for (std::size_t k = 0; k < bins; ++k) {
        const float share = static_cast<float>(bins - k) / static_cast<float>(bins);
        // The knee narrows towards the last bin but stays above zero: with 4 bins, 1, 0.5625, 0.25
        // and 0.0625.
        m_kneeRamp[k] = share * share;
    }
}

std::span<const float> SpectralGate::Update(std::span<const float> coefficients,
                                            std::span<const float> profile,
                                            const GateSettings& settings) {
    ComputeGains(coefficients, profile, settings);
    SmoothAcrossBins(settings.smoothing, GainsOfFrame(m_frames));
    HoldAcrossFrames(settings.hold);
    ++m_frames;
    return m_gains;
}

/// Within the knee, the reduction grows with the square of a bin's depth below the profile.
void SpectralGate::ComputeGains(std::span<const float> coefficients, std::span<const float> profile,
                                const GateSettings& settings) {
    const auto offset = static_cast<float>(DbToGain(double{settings.floorOffsetDb}));
    const float kneeDb = settings.kneeDb;
    const float fullExponent = settings.reductionDb / -20.0f;

    // Zeros and infinities would take the vector logarithm off its fast path.
    for (std::size_t k = 0; k < m_depths.size(); ++k) {
        const float ratio = profile[k] * offset / std::abs(coefficients[k]);
        // A zero coefficient under a positive profile gives infinity, which is capped; 0 / 0 gives
        // NaN, which fails the comparison and leaves the bin open.
        m_depths[k] = ratio > 1.0f ? std::min(ratio, std::numeric_limits<float>::max()) : 1.0f;
    }
    numeric::Log10(m_depths, m_depths);
    for (std::size_t k = 0; k < m_gains.size(); ++k) {
        const float depthDb = 20.0f * m_depths[k];
        const float knee = m_kneeRamp[k] * kneeDb;
        // A knee of 10 dB and a depth of 5 dB give a share of 0.5, hence a quarter of the full
        // reduction in dB. A knee of 0 is never divided by.
        const float share = depthDb < knee ? depthDb / knee : 1.0f;
        m_gains[k] = depthDb > 0.0f ? share * share * fullExponent : 0.0f;
    }
    numeric::Exp10(m_gains, m_gains);
}

/// The triangle is not normalised, so even closed bins rise by a factor of `smoothing`.
void SpectralGate::SmoothAcrossBins(uint32_t smoothing, std::span<float> smoothed) const {
    const std::span<const float> gains = m_gains;
    std::ranges::copy(gains, smoothed.begin());
    // A smoothing of 3 gives the bins 1 and 2 away weights of 2/3 and 1/3; 0 and 1 add nothing.
    for (std::size_t j = 1; j < std::min<std::size_t>(smoothing, gains.size()); ++j) {
        const float weight = 1.0f - static_cast<float>(j) / static_cast<float>(smoothing);
        numeric::AddScaled(gains, weight, smoothed.subspan(j));
        numeric::AddScaled(gains.subspan(j), weight, smoothed.first(gains.size() - j));
    }
    numeric::Clamp(smoothed, 0.0f, 1.0f, smoothed);
}

void SpectralGate::HoldAcrossFrames(uint32_t hold) {
    // A hold of 3 spans 5, so ages 1 to 4 weigh 0.8, 0.6, 0.4 and 0.2. The cap keeps ages below
    // 19, inside the ring.
    const uint64_t span = hold == 0 ? 0 : std::min<uint64_t>(2 * uint64_t{hold}, kRingFrames) - 1;
    std::ranges::copy(GainsOfFrame(m_frames), m_gains.begin());
    for (uint64_t age = 1; age < std::min(m_frames, span); ++age) {
        const float weight = 1.0f - static_cast<float>(age) / static_cast<float>(span);
        const std::span<const float> earlier = GainsOfFrame(m_frames - age);
        for (std::size_t k = 0; k < m_gains.size(); ++k)
            m_gains[k] = std::max(m_gains[k], earlier[k] * weight);
    }
}

}  // namespace sonavex::dehiss
