#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/music/beat_detection/beat_agent.h"
#include "effects/music/beat_detection/tempo_induction.h"

namespace sonavex::beats {

/// Runs a population of competing agents over the onsets: agents start from the best tempo
/// hypotheses during the first `windowMs` of onsets, fork at doubtful onsets, and the weakest
/// of near-equal agents go.
class BeatTracker {
public:
    explicit BeatTracker(int64_t windowMs) : m_windowMs(windowMs) {}

    /// The agents, best first.
    std::vector<BeatAgent> Track(std::span<const Onset> onsets,
                                 std::span<const IntervalCluster> clusters);

private:
    enum class Expiry { kAlways, kAboveTenAgents };

    void Consider(const Onset& onset, std::size_t index, Expiry expiry);
    void StartAgents(const Onset& onset, std::size_t index,
                     std::span<const IntervalCluster> clusters, double threshold);
    void RemoveDuplicates();
    void KeepMultiplesOfTheBest();
    void SortByScore();

    int64_t m_windowMs;
    std::vector<BeatAgent> m_agents;
    std::vector<BeatAgent> m_clones;
};

}  // namespace sonavex::beats
