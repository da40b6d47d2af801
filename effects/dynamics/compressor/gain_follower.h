#pragma once

#include <span>

namespace sonavex::drc {

/// The share of the distance to its input that a one-pole follower covers in one sample.
float TimeCoefficient(float timeMs, float rateHz);

struct Stage {
    float threshold;  ///< An amplitude for the limiter, a power for the other two.
    float exponent;   ///< The slope of the level curve beyond the threshold.
    float attack;     ///< Time coefficient while the stage acts, whichever way the gain moves.
    float release;    ///< Time coefficient from then until another stage acts.
};

/// The settings in the form that the sample loop needs. All channels share them.
struct Coefficients {
    Stage limiter;
    Stage compressor;
    Stage expander;
    float limiterKnee;  ///< Where the compressor's curve meets the limiter threshold.
    float meanSquare;
    float peakRelease;
    float outputGain;
};

/// One channel: two level detectors drive three stages, which share one smoothed gain.
class GainFollower {
public:
    /// Applies the gain and clips at full scale. `out` may be `in`.
    void ProcessChannel(const Coefficients& coefficients, std::span<const float> in,
                        std::span<float> out);

private:
    enum class GainState { kLimiter, kCompressor, kExpander, kNone };

    struct Target {
        float gain;
        float coefficient;
    };

    void FollowLevels(const Coefficients& coefficients, float sample);
    Target ComputeGain(const Coefficients& coefficients);
    float ReleaseCoefficient(const Coefficients& coefficients) const;

    float m_peak = 0.0f;
    float m_meanSquare = 0.0f;
    float m_gain = 1.0f;
    GainState m_lastStage = GainState::kNone;
};

}  // namespace sonavex::drc
