#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/numeric/correlation.h"

namespace sonavex::voice {

struct PitchCandidate {
    float frequencyHz;
    /// The normalised difference at its period: near 0 for a periodic signal, near 1 for noise.
    float score;
};

/// Proposes fundamentals for one frame by the YIN method. It keeps nothing between frames.
///
/// Periods come out one sample short, so a pitch reads slightly sharp. That is harmless, since
/// the harmonics are measured in the spectrum and the pitch only says where to look.
class YinEstimator {
public:
    explicit YinEstimator(uint32_t sampleRate);

    /// Even. A frame is two windows long.
    std::size_t WindowLength() const { return m_windowLength; }
    void SetMaxPitch(float frequencyHz) { m_shortestLag = LagOf(frequencyHz); }
    void SetMinPitch(float frequencyHz) { m_longestLag = LagOf(frequencyHz); }

    /// At most five, the best first; valid until the next call.
    std::span<const PitchCandidate> Estimate(std::span<const float> frame);

private:
    std::size_t LagOf(float frequencyHz) const;
    void MeasureDifference(std::span<const float> frame);
    /// Returns whether the search ended at a dip that leaves no doubt.
    bool FindDips();
    float RefinedLag(std::size_t lag) const;

    float m_sampleRate;
    std::size_t m_windowLength;
    std::size_t m_shortestLag;
    std::size_t m_longestLag;
    numeric::CrossCorrelator m_correlator;
    std::vector<float> m_correlation;
    std::vector<float> m_difference;  ///< By lag, normalised by its cumulative mean.
    std::vector<std::size_t> m_dips;
    std::vector<PitchCandidate> m_candidates;
};

}  // namespace sonavex::voice
