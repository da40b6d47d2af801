/*
 * Collects onset candidates of two kinds, thins each kind to its best-ranked neighbours and folds
 * both into one list ordered by frame. Candidates wait in a list per kind until Release merges
 * them, moves them to the shared events, sorts and merges those, and counts how many at the front
 * are settled. Take removes from that settled front alone, so events that may still change stay in
 * the list.
 */
#include "effects/music/beat_detection_v2/event_list.h"

#include <algorithm>

namespace sonavex::CoreBeat {

void EventList::Clear() {
    m_lowOnsets.clear();
    m_noiseBursts.clear();
    m_events.clear();
    // Has to fall together with the list, because Ready spans this many events from its front.
    m_readyCount = 0;
    m_lastLowOnset = 0;
    m_lastNoiseBurst = 0;
}

void EventList::AddCandidate(EventKind kind, const OnsetCandidate& candidate) {
    (kind == EventKind::kLowOnset ? m_lowOnsets : m_noiseBursts).push_back(candidate);
}

void EventList::Release(bool endOfStream) {
    // Each list may still hold the candidate kept back by the previous call, so new neighbours are
    // weighed against it before anything moves on.
    MergeNeighbours(m_lowOnsets);
    MergeNeighbours(m_noiseBursts);
    MoveToEvents(m_lowOnsets, EventKind::kLowOnset, endOfStream, m_lastLowOnset);
    MoveToEvents(m_noiseBursts, EventKind::kNoiseBurst, endOfStream, m_lastNoiseBurst);
    // Stable, so that one stream always gives one list.
    std::stable_sort(m_events.begin() + static_cast<std::ptrdiff_t>(m_readyCount), m_events.end(),
                     [](const BeatEvent& a, const BeatEvent& b) { return a.frame < b.frame; });
    MergeEvents();

    if (endOfStream) {
        m_readyCount = m_events.size();
        return;
    }
    // A later candidate of either kind may still merge with anything nearer than this.
    const int64_t settled = std::min(m_lastLowOnset, m_lastNoiseBurst) - m_minDistance;
    // With last moved frames 120 and 90 and a distance of 5, settled is 85: an event at frame 84
    // is ready, one at 85 waits.
    const auto unsettled = std::ranges::find_if(
        m_events, [&](const BeatEvent& event) { return event.frame >= settled; });
    m_readyCount = static_cast<std::size_t>(unsettled - m_events.begin());
}

void EventList::Take(std::size_t count) {
    count = std::min(count, m_readyCount);
    m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(count));
    m_readyCount -= count;
}

// Compacts the list in place, measuring each distance from the current survivor. At a distance of
// 5, frames 10, 14 and 18 with ranks 1, 3 and 2 leave only 14: it replaces 10, and 18 is then 4
// away with a lower rank.
void EventList::MergeNeighbours(std::vector<OnsetCandidate>& candidates) const {
    if (candidates.empty()) return;
    std::size_t survivor = 0;
    for (std::size_t next = 1; next < candidates.size(); ++next) {
        if (candidates[next].frame - candidates[survivor].frame > m_minDistance) {
            candidates[++survivor] = candidates[next];
        } else if (candidates[next].rank > candidates[survivor].rank) {
            candidates[survivor] = candidates[next];  // on a tie the earlier one stays
        }
    }
    candidates.resize(survivor + 1);
}

void EventList::MoveToEvents(std::vector<OnsetCandidate>& candidates, EventKind kind,
                             bool endOfStream, int64_t& lastMoved) {
    // The test for an empty list also keeps the unsigned size - 1 from wrapping round.
    const std::size_t moving =
        endOfStream || candidates.empty() ? candidates.size() : candidates.size() - 1;
    if (moving == 0) return;
    for (std::size_t i = 0; i < moving; ++i)
        m_events.push_back({candidates[i].frame, kind, candidates[i].strength});
    lastMoved = candidates[moving - 1].frame;
    candidates.erase(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(moving));
}

// Needs the events in frame order. At a distance of 5, a low onset at 10 and a noise burst at 13
// become one event at 10; with the kinds swapped it lands at 13.
void EventList::MergeEvents() {
    if (m_events.empty()) return;
    std::size_t survivor = 0;
    for (std::size_t next = 1; next < m_events.size(); ++next) {
        BeatEvent& earlier = m_events[survivor];
        const BeatEvent& later = m_events[next];
        if (later.frame - earlier.frame > m_minDistance) {
            m_events[++survivor] = later;
            continue;
        }
        // The pair keeps the frame of a leading low onset, and otherwise the later frame.
        earlier = {earlier.kind == EventKind::kLowOnset ? earlier.frame : later.frame,
                   EventKind::kBoth, std::max(earlier.strength, later.strength)};
    }
    m_events.resize(survivor + 1);
}

}  // namespace sonavex::CoreBeat
