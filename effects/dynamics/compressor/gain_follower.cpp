#include "effects/dynamics/compressor/gain_follower.h"

#include <algorithm>
#include <cmath>

namespace sonavex::drc {
namespace {

/// A follower settles to about 1 % within its time.
constexpr float kTimeConstantsPerSettling = 4.5f;
/// -32 dB of power. Anything quieter is never expanded.
constexpr float kExpanderFloor = 0.00063095734f;

float Follow(float state, float input, float coefficient) {
    return (1.0f - coefficient) * state + coefficient * input;
}

/// The amplitude gain that puts a power on the stage's curve.
float GainForPower(const Stage& stage, float power) {
    return std::sqrt(std::pow(power / stage.threshold, stage.exponent) * stage.threshold / power);
}

}  // namespace

float TimeCoefficient(float timeMs, float rateHz) {
    if (timeMs == 0.0f) return 1.0f;
    return 1.0f - std::exp(-kTimeConstantsPerSettling * 1000.0f / (rateHz * timeMs));
}

inline void GainFollower::FollowLevels(const Coefficients& coefficients, float sample) {
    const float magnitude = std::abs(sample);
    m_peak = magnitude > m_peak ? magnitude : Follow(m_peak, magnitude, coefficients.peakRelease);
    m_meanSquare = Follow(m_meanSquare, sample * sample, coefficients.meanSquare);
}

inline float GainFollower::ReleaseCoefficient(const Coefficients& coefficients) const {
    switch (m_lastStage) {
        case GainState::kLimiter: return coefficients.limiter.release;
        case GainState::kCompressor: return coefficients.compressor.release;
        case GainState::kExpander: return coefficients.expander.release;
        default: return 1.0f;
    }
}

inline GainFollower::Target GainFollower::ComputeGain(const Coefficients& coefficients) {
    if (const Stage& limiter = coefficients.limiter; m_peak > limiter.threshold) {
        m_lastStage = GainState::kLimiter;
        const float overshoot = std::pow(m_peak / limiter.threshold, limiter.exponent);
        return {overshoot * coefficients.limiterKnee / m_peak, limiter.attack};
    }
    if (const Stage& compressor = coefficients.compressor; m_meanSquare > compressor.threshold) {
        m_lastStage = GainState::kCompressor;
        return {GainForPower(compressor, m_meanSquare), compressor.attack};
    }
    if (const Stage& expander = coefficients.expander;
        m_meanSquare > kExpanderFloor && m_meanSquare < expander.threshold) {
        m_lastStage = GainState::kExpander;
        return {GainForPower(expander, m_meanSquare), expander.attack};
    }
    return {1.0f, ReleaseCoefficient(coefficients)};
}

void GainFollower::ProcessChannel(const Coefficients& coefficients, std::span<const float> in,
                                  std::span<float> out) {
    // A local copy cannot alias `out`, and shares no cache line with the other channels' threads.
    GainFollower state = *this;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float sample = in[i];
        state.FollowLevels(coefficients, sample);
        const Target target = state.ComputeGain(coefficients);
        state.m_gain = Follow(state.m_gain, target.gain, target.coefficient);
        out[i] = std::clamp(state.m_gain * coefficients.outputGain * sample, -1.0f, 1.0f);
    }
    *this = state;
}

}  // namespace sonavex::drc
