#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/music/beat_detection/onset_detector.h"

namespace sonavex::beats {

/// A tempo hypothesis: inter-onset intervals of about the same length.
struct IntervalCluster {
    int64_t count;
    int64_t sumMs;
    int64_t score;

    int64_t IntervalMs() const { return sumMs / count; }
};

/// Clusters the intervals of 300 to 1200 ms between any two onsets, merges clusters that lie
/// close, and scores each by the clusters whose multiple it is. Best first.
std::vector<IntervalCluster> InduceTempo(std::span<const Onset> onsets);

}  // namespace sonavex::beats
