#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/quiet_comodulation.h"

namespace sonavex::models {

/// How surely each bin holds music rather than noise at its quiet moments, from 0 to 1: where its
/// phase turns steadily, as in a held note, or where it falls quiet together with the band around
/// it, as music does between phrases.
class MusicEvidence {
public:
    explicit MusicEvidence(std::size_t bins);

    /// `powers` and `steadiness` are rows of frames, none all zero; a bin is quiet in a frame
    /// where its power is at most `quiet`.
    void Update(std::span<const float> powers, std::span<const float> steadiness,
                std::span<const float> quiet);
    std::span<const float> Music() const { return m_music; }
    /// The share of `noise` that lies in bins whose phase turns steadily at their quiet moments,
    /// as in held notes.
    float TonalShare(std::span<const float> noise) const;

private:
    void EstimateSteadiness(std::span<const float> powers, std::span<const float> steadiness,
                            std::span<const float> quiet);

    std::size_t m_bins;
    QuietCoModulation m_coModulation;
    std::vector<float> m_steadinessSum;
    std::vector<float> m_quietCount;
    std::vector<float> m_steadiness;
    std::vector<float> m_tonal;
    std::vector<float> m_music;
};

}  // namespace sonavex::models
