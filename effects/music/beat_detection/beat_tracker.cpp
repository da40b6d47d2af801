/*
 * Follows several tempo hypotheses through the onsets at once and returns the agents ranked by
 * score. Each onset is first offered to the agents that exist, which may fork or drop out, and
 * during the startup window it then also starts new agents from the best clusters. After startup
 * no new tempo is introduced, and a population above 200 is cut to agents whose interval fits the
 * best one. Duplicates are removed after each of these additions, which keeps the forks from
 * piling up.
 */
#include "effects/music/beat_detection/beat_tracker.h"

#include <algorithm>

#include "effects/music/beat_detection/otsu_threshold.h"

namespace sonavex::beats {
namespace {

constexpr std::size_t kMaxStartingClusters = 10;
/// Expiry never takes the last agents, so that a long pause cannot end the tracking.
constexpr std::size_t kAgentsSafeFromExpiry = 10;
constexpr std::size_t kMaxAgents = 200;
/// An agent survives pruning when its interval lies this far above a multiple of the best one.
constexpr int64_t kMultipleSlackMs = 50;

// Rounds up for a numerator of 0 or more and a positive denominator: 5000 over 600 gives 9.
int64_t CeilDiv(int64_t numerator, int64_t denominator) {
    return (numerator + denominator - 1) / denominator;
}

/// Tracking starts at the first onset, or at 0 when the music starts within the window.
std::size_t CountStartupOnsets(std::span<const Onset> onsets, int64_t windowMs) {
    // With a window of 5000 ms, a first onset at 800 ms makes startup last until 5000 ms, and one
    // at 7000 ms until 12000 ms. When no onset lies later, all of them belong to startup.
    const int64_t startMs =
        !onsets.empty() && onsets.front().timeMs > windowMs ? onsets.front().timeMs : 0;
    const auto later = std::ranges::find_if(
        onsets, [&](const Onset& onset) { return onset.timeMs > startMs + windowMs; });
    return static_cast<std::size_t>(later - onsets.begin());
}

}  // namespace

std::vector<BeatAgent> BeatTracker::Track(std::span<const Onset> onsets,
                                          std::span<const IntervalCluster> clusters) {
    m_agents.clear();
    std::vector<double> scores(clusters.size());
    std::ranges::transform(clusters, scores.begin(), [](const IntervalCluster& cluster) {
        return static_cast<double>(cluster.score);
    });
    const double threshold = OtsuThreshold(scores);

    const std::size_t startup = CountStartupOnsets(onsets, m_windowMs);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        if (i < startup) {
            // The existing agents come first: an agent started at this onset already holds it and
            // must not be offered it again.
            Consider(onsets[i], i, Expiry::kAlways);
            StartAgents(onsets[i], i, clusters, threshold);
        } else {
            Consider(onsets[i], i, Expiry::kAboveTenAgents);
            if (m_agents.size() > kMaxAgents) KeepMultiplesOfTheBest();
        }
    }
    SortByScore();
    // The move is needed because m_agents is a member, which a plain return would copy.
    return std::move(m_agents);
}

void BeatTracker::Consider(const Onset& onset, std::size_t index, Expiry expiry) {
    // Clones wait in their own list, because adding them to m_agents inside the loop would offer
    // them the same onset and could move the agent being called.
    m_clones.clear();
    for (std::size_t i = 0; i < m_agents.size();) {
        // Worked out anew for each agent, since removals shrink the population: of 12 agents, two
        // can expire before the permission ends.
        const bool expires = expiry == Expiry::kAlways || m_agents.size() > kAgentsSafeFromExpiry;
        if (m_agents[i].Consider(onset, index, expires, m_clones)) {
            ++i;
        } else {
            m_agents.erase(m_agents.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    std::ranges::move(m_clones, std::back_inserter(m_agents));
    RemoveDuplicates();
}

void BeatTracker::StartAgents(const Onset& onset, std::size_t index,
                              std::span<const IntervalCluster> clusters, double threshold) {
    for (std::size_t c = 0; c < std::min(clusters.size(), kMaxStartingClusters); ++c) {
        // Relies on the clusters being sorted by falling score. Scores of 40, 35, 10 and 8 give a
        // threshold of 35, so two agents start.
        if (static_cast<double>(clusters[c].score) < threshold) break;
        m_agents.emplace_back(clusters[c].IntervalMs(), onset, index);
    }
    RemoveDuplicates();
}

/// Of two duplicates the one with the lower score goes, the first of them on a tie.
void BeatTracker::RemoveDuplicates() {
    for (std::size_t i = 0; i < m_agents.size();) {
        bool removedFirst = false;
        for (std::size_t j = i + 1; j < m_agents.size();) {
            if (!m_agents[i].Duplicates(m_agents[j])) {
                ++j;
            } else if (m_agents[i].Score() <= m_agents[j].Score()) {
                // The next agent moves into place i, so i stays and its comparisons start over.
                // Duplicates scoring 5, 7 and 7 leave the last one.
                m_agents.erase(m_agents.begin() + static_cast<std::ptrdiff_t>(i));
                removedFirst = true;
                break;
            } else {
                m_agents.erase(m_agents.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        if (!removedFirst) ++i;
    }
}

void BeatTracker::KeepMultiplesOfTheBest() {
    SortByScore();
    const int64_t bestMs = m_agents.front().IntervalMs();
    // At least one multiple is tested, so the best agent, with offset 0 at k = 1, survives. For a
    // best interval of 500 ms, 1040 ms stays and 990 ms goes. The count is not capped: more than
    // 200 agents can fit.
    const int64_t multiples = std::max<int64_t>(1, CeilDiv(m_windowMs, bestMs));
    std::erase_if(m_agents, [&](const BeatAgent& agent) {
        for (int64_t k = 1; k <= multiples; ++k) {
            const int64_t offsetMs = agent.IntervalMs() - k * bestMs;
            if (offsetMs >= 0 && offsetMs <= kMultipleSlackMs) return false;
        }
        return true;
    });
}

void BeatTracker::SortByScore() {
    std::ranges::stable_sort(m_agents, std::ranges::greater(), &BeatAgent::Score);
}

}  // namespace sonavex::beats
