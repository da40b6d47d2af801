/*
 * Computes a gain for every sample from its channel's level and applies it. ProcessChannel works
 * in chunks: ChooseStages follows the levels and notes the target of each sample, RaiseToSlopes
 * evaluates the power curves together, and ApplyGain smooths towards the targets and writes the
 * output. The steps must run in this order, because each uses what the one before left in the
 * chunk. Levels, gain and last stage carry over between chunks and calls.
 */
#include "effects/dynamics/compressor/gain_follower.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/numeric/vector_math.h"

namespace sonavex::drc {
namespace {

/// A follower settles to about 1 % within its time.
constexpr float kTimeConstantsPerSettling = 4.5f;
/// -32 dB of power. Anything quieter is never expanded.
constexpr float kExpanderFloor = 0.00063095734f;
constexpr std::size_t kChunkFrames = 256;

float Follow(float state, float input, float coefficient) {
    return (1.0f - coefficient) * state + coefficient * input;
}

}  // namespace

/// What each sample aims at. Gathering it first lets the powers, which are most of the work, be
/// taken in vectors.
struct GainFollower::Chunk {
    void Aim(std::size_t i, const Stage& stage, float level) {
        curve[i] = level / stage.threshold;
        slopes[i] = stage.slope;
        gainsAtThreshold[i] = stage.gainAtThreshold;
        coefficients[i] = stage.attack;
    }

    void RaiseToSlopes(std::size_t frames) {
        // The last chunk may be shorter, and the entries after its end are not initialised.
        const std::span<float> values = std::span(curve).first(frames);
        numeric::Log(values, values);
        // Uses x^s = exp(s * ln x): a quotient of 4 with a slope of -0.5 becomes 0.5. The
        // quotients must be positive, which ChooseStages sees to.
        numeric::Multiply(values, slopes, values);
        numeric::Exp(values, values);
    }

    std::array<float, kChunkFrames> curve;  // level / threshold, and then its power
    std::array<float, kChunkFrames> slopes;
    std::array<float, kChunkFrames> gainsAtThreshold;
    std::array<float, kChunkFrames> coefficients;
};

float TimeCoefficient(float timeMs, float rateHz) {
    // A coefficient of 1 makes Follow return its input, so the change is immediate.
    if (timeMs == 0.0f) return 1.0f;
    // 100 ms at 48000 Hz gives about 0.00094; after those 4800 samples exp(-4.5), or 1.1 %, of the
    // distance is left.
    return 1.0f - std::exp(-kTimeConstantsPerSettling * 1000.0f / (rateHz * timeMs));
}

void GainFollower::ProcessChannel(const Coefficients& coefficients, std::span<const float> in,
                                  std::span<float> out) {
    Chunk chunk;
    for (std::size_t first = 0; first < in.size(); first += kChunkFrames) {
        // A block of 960 frames is taken as 256, 256, 256 and 192. A chunk is read in full before
        // its output is written, which is what allows `out` to be `in`.
        const auto samples = in.subspan(first, std::min(kChunkFrames, in.size() - first));
        ChooseStages(coefficients, samples, chunk);
        chunk.RaiseToSlopes(samples.size());
        ApplyGain(chunk, coefficients.outputGain, samples, out.subspan(first));
    }
}

void GainFollower::ChooseStages(const Coefficients& coefficients, std::span<const float> in,
                                Chunk& chunk) {
    // Locals stay in registers, and off the cache lines of the other channels' threads.
    float peak = m_peak;
    float meanSquare = m_meanSquare;
    auto lastStage = m_lastStage;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float magnitude = std::abs(in[i]);
        // The peak rises at once and falls gradually, so the limiter responds to the very sample
        // that exceeds its threshold.
        peak = magnitude > peak ? magnitude : Follow(peak, magnitude, coefficients.peakRelease);
        meanSquare = Follow(meanSquare, magnitude * magnitude, coefficients.meanSquare);

        // The order sets the priority: a peak over the limiter's threshold overrides whatever the
        // mean square calls for.
        if (peak > coefficients.limiter.threshold) {
            lastStage = &Coefficients::limiter;
            chunk.Aim(i, coefficients.limiter, peak);
        } else if (meanSquare > coefficients.compressor.threshold) {
            lastStage = &Coefficients::compressor;
            chunk.Aim(i, coefficients.compressor, meanSquare);
        } else if (meanSquare > kExpanderFloor && meanSquare < coefficients.expander.threshold) {
            lastStage = &Coefficients::expander;
            chunk.Aim(i, coefficients.expander, meanSquare);
        } else {
            // The stage that acted last decides how fast the gain returns. Being a member pointer,
            // lastStage picks up its release from the current coefficients even after the settings
            // change.
            const float release = lastStage ? (coefficients.*lastStage).release : 1.0f;
            // A level of 1 with a slope of 0 aims at unity gain, and keeps the zero level of
            // silence away from the logarithm.
            chunk.Aim(i, {.threshold = 1, .slope = 0, .gainAtThreshold = 1, .attack = release}, 1);
        }
    }
    m_peak = peak;
    m_meanSquare = meanSquare;
    m_lastStage = lastStage;
}

void GainFollower::ApplyGain(const Chunk& chunk, float outputGain, std::span<const float> in,
                             std::span<float> out) {
    float gain = m_gain;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Because the stages share this gain, a change of stage alters the target and the speed
        // but causes no jump, unless the coefficient is 1.
        gain = Follow(gain, chunk.gainsAtThreshold[i] * chunk.curve[i], chunk.coefficients[i]);
        // The output gain is applied after the smoothing, so a new setting acts at once and does
        // not affect the detectors.
        out[i] = std::clamp(gain * outputGain * in[i], -1.0f, 1.0f);
    }
    m_gain = gain;
}

}  // namespace sonavex::drc
