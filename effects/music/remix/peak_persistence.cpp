/*
 * Finds the peaks of a sequence and ranks them by how far they stand out. Run visits the values
 * from lowest to highest and grows intervals around the minima; where two intervals meet, the
 * meeting point is recorded as a maximum. The pairs are then sorted so that SelectMaxima can cut
 * the list at a threshold. For {1, 3, 0, 2}, index 1 joins the basins of 1 and 0 and gets
 * persistence 3 - 1 = 2.
 */
#include "effects/music/remix/peak_persistence.h"

#include <algorithm>
#include <numeric>

namespace sonavex::remix {

void CPeakPersistence::Run(std::span<const float> values) {
    // The span is read only during Run; SelectMaxima works from the stored pairs, so the values
    // may be gone by then.
    m_values = values;
    m_components.clear();
    m_pairs.clear();
    m_componentOf.assign(values.size(), kNone);
    const std::size_t n = values.size();
    if (n == 0) return;

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Stability makes equal values go from left to right, so of two equal minima the left one has
    // the lower component number. JoinAt and Merge rely on this to agree about which basin
    // survives.
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    for (const std::size_t i : order) {
        const bool atStart = i == 0;
        const bool atEnd = i == n - 1;
        const std::size_t left = atStart ? kNone : m_componentOf[i - 1];
        const std::size_t right = atEnd ? kNone : m_componentOf[i + 1];
        // The ends never join two basins, so a maximum at the first or last index is not reported.
        if (atStart || atEnd) {
            // An end has one neighbour at most.
            const std::size_t neighbour = atStart ? right : left;
            neighbour == kNone ? Create(i) : Extend(neighbour, i);
        } else if (left == kNone && right == kNone) {
            Create(i);
        } else if (left == kNone || right == kNone) {
            Extend(left == kNone ? right : left, i);
        } else {
            JoinAt(i);
        }
    }

    std::ranges::stable_sort(m_pairs, [](const ExtremaPair& a, const ExtremaPair& b) {
        if (a.persistence != b.persistence) return a.persistence < b.persistence;
        return a.minIndex < b.minIndex;
    });
}

std::vector<std::size_t> CPeakPersistence::SelectMaxima(float threshold) const {
    // The search needs the ascending persistence that Run sorted by. The answer is in that order
    // too, not in order of position.
    const auto first = std::ranges::partition_point(
        m_pairs, [&](const ExtremaPair& pair) { return pair.persistence < threshold; });
    std::vector<std::size_t> maxima;
    for (auto pair = first; pair != m_pairs.end(); ++pair) maxima.push_back(pair->maxIndex);
    return maxima;
}

void CPeakPersistence::Create(std::size_t i) {
    m_componentOf[i] = m_components.size();
    m_components.push_back({i, i, i, m_values[i], true});
}

void CPeakPersistence::Extend(std::size_t component, std::size_t i) {
    Component& c = m_components[component];
    if (i + 1 == c.left) {
        c.left = i;
    } else if (i == c.right + 1) {
        c.right = i;
    }
    m_componentOf[i] = component;
}

void CPeakPersistence::JoinAt(std::size_t i) {
    const std::size_t a = m_componentOf[i - 1];
    const std::size_t b = m_componentOf[i + 1];
    // The elder rule: the basin with the higher minimum ends at this maximum.
    const bool bIsOlder = m_components[b].minValue < m_components[a].minValue;
    Pair(bIsOlder ? m_components[a].minIndex : m_components[b].minIndex, i);
    Merge(a, b);
    m_componentOf[i] = m_componentOf[i - 1];
}

void CPeakPersistence::Merge(std::size_t a, std::size_t b) {
    const Component& first = m_components[a];
    const Component& second = m_components[b];
    const bool aSurvives =
        first.minValue < second.minValue || (first.minValue == second.minValue && a < b);
    const std::size_t survivorIndex = aSurvives ? a : b;
    const std::size_t deadIndex = aSurvives ? b : a;
    Component& survivor = m_components[survivorIndex];
    Component& dead = m_components[deadIndex];
    dead.alive = false;
    // Only the two ends are relabelled. Labels inside an interval may go stale, which does no harm
    // because the sweep looks only at neighbours of unvisited points, and those are interval ends.
    m_componentOf[dead.left] = survivorIndex;
    m_componentOf[dead.right] = survivorIndex;
    if (survivor.minIndex > dead.minIndex) {
        survivor.left = dead.left;
    } else {
        survivor.right = dead.right;
    }
}

void CPeakPersistence::Pair(std::size_t x, std::size_t y) {
    // Equal values count the lower index as the minimum, so {1, 1, 0} yields a pair with
    // persistence 0.
    const bool xIsMin = m_values[x] < m_values[y] || (m_values[x] == m_values[y] && x < y);
    const std::size_t low = xIsMin ? x : y;
    const std::size_t high = xIsMin ? y : x;
    m_pairs.push_back({low, high, m_values[high] - m_values[low]});
}

}  // namespace sonavex::remix
