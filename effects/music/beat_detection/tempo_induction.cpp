/*
 * Estimates likely beat intervals from the distances between onsets. Distances of 300 to 1200 ms,
 * between neighbours or not, are gathered into clusters, clusters that lie close are merged, and
 * each is then scored by its own size and by the clusters it is a multiple of. Merging must come
 * before scoring, which uses the final counts. The result is sorted best first, which the beat
 * tracker relies on, and is empty when no distance falls in the range.
 */
#include "effects/music/beat_detection/tempo_induction.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sonavex::beats {
namespace {

constexpr int64_t kShortestIntervalMs = 300;
constexpr int64_t kLongestIntervalMs = 1200;
constexpr int64_t kJoinDistanceMs = 25;   ///< An interval joins a cluster closer than this.
constexpr int64_t kMergeDistanceMs = 24;  ///< Clusters this close or closer become one.
constexpr int64_t kMultipleToleranceMs = 25;
/// How much a cluster counts towards one that is k times as long, for k = 1..8.
constexpr std::array<int64_t, 8> kMultipleWeights = {5, 4, 3, 2, 1, 1, 1, 1};

void Join(std::vector<IntervalCluster>& clusters, int64_t intervalMs) {
    IntervalCluster* closest = nullptr;
    int64_t closestDistance = kJoinDistanceMs;
    for (IntervalCluster& cluster : clusters) {
        const int64_t distance = std::abs(cluster.IntervalMs() - intervalMs);
        // Strict, so an interval exactly 25 ms away starts its own cluster, and of two equally
        // close clusters the earlier one wins. With clusters at 500 and 530 ms, 520 joins the
        // second.
        if (distance < closestDistance) {
            closest = &cluster;
            closestDistance = distance;
        }
    }
    if (!closest) {
        clusters.push_back({1, intervalMs, 0});
        return;
    }
    closest->count += 1;
    closest->sumMs += intervalMs;
}

/// Onsets come in time order, so the intervals from one onset grow and the search can stop.
std::vector<IntervalCluster> ClusterIntervals(std::span<const Onset> onsets) {
    std::vector<IntervalCluster> clusters;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        for (std::size_t j = i + 1; j < onsets.size(); ++j) {
            const int64_t intervalMs = onsets[j].timeMs - onsets[i].timeMs;
            // Onsets at 0, 500, 1000 and 1500 ms give 500 three times and 1000 twice; 1500 is too
            // long.
            if (intervalMs > kLongestIntervalMs) break;
            if (intervalMs >= kShortestIntervalMs) Join(clusters, intervalMs);
        }
    }
    return clusters;
}

void MergeClose(std::vector<IntervalCluster>& clusters) {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        for (std::size_t j = i + 1; j < clusters.size();) {
            if (std::abs(clusters[i].IntervalMs() - clusters[j].IntervalMs()) > kMergeDistanceMs) {
                ++j;
                continue;
            }
            // Adding both count and sum keeps every interval of the absorbed cluster. The index j
            // stays, as the next cluster moves into its place.
            clusters[i].count += clusters[j].count;
            clusters[i].sumMs += clusters[j].sumMs;
            clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

void ScoreByMultiples(std::vector<IntervalCluster>& clusters) {
    for (IntervalCluster& scored : clusters) {
        for (const IntervalCluster& other : clusters) {
            for (std::size_t k = 1; k <= kMultipleWeights.size(); ++k) {
                const int64_t multipleMs = static_cast<int64_t>(k) * other.IntervalMs();
                // A cluster matches itself at k = 1. With 500 ms counted three times and 1000 ms
                // twice, the first scores 5 * 3 = 15, and the second 5 * 2 + 4 * 3 = 22, since
                // shorter intervals support longer ones but not the reverse.
                if (std::abs(scored.IntervalMs() - multipleMs) < kMultipleToleranceMs) {
                    scored.score += kMultipleWeights[k - 1] * other.count;
                    break;
                }
            }
        }
    }
}

}  // namespace

std::vector<IntervalCluster> InduceTempo(std::span<const Onset> onsets) {
    std::vector<IntervalCluster> clusters = ClusterIntervals(onsets);
    MergeClose(clusters);
    ScoreByMultiples(clusters);
    // Stable, so clusters of equal score keep the order in which they were first found.
    std::ranges::stable_sort(clusters, std::ranges::greater(), &IntervalCluster::score);
    return clusters;
}

}  // namespace sonavex::beats
