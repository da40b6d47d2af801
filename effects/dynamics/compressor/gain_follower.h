#pragma once

#include <span>

namespace sonavex::drc {

/// The share of the distance to its input that a one-pole follower covers in one sample.
float TimeCoefficient(float timeMs, float rateHz);

/// While a stage acts, it aims at the gain gainAtThreshold * (level / threshold) ^ slope.
struct Stage {
    float threshold;  ///< A peak amplitude for the limiter, a mean square for the other two.
    float slope;
    float gainAtThreshold;
    float attack;   ///< Time coefficient while the stage acts, whichever way the gain moves.
    float release;  ///< Time coefficient from then until another stage acts.
};

/// The settings in the form that the sample loops need. All channels share them.
struct Coefficients {
    Stage limiter;
    Stage compressor;
    Stage expander;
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
    struct Chunk;

    void ChooseStages(const Coefficients& coefficients, std::span<const float> in, Chunk& chunk);
    void ApplyGain(const Chunk& chunk, float outputGain, std::span<const float> in,
                   std::span<float> out);

    float m_peak = 0.0f;
    float m_meanSquare = 0.0f;
    float m_gain = 1.0f;
    Stage Coefficients::*m_lastStage = nullptr;
};

}  // namespace sonavex::drc
