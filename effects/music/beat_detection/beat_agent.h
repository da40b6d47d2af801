#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/music/beat_detection/onset_detector.h"

namespace sonavex::beats {

/// The beats of one agent, shared with its clones: a node holds what was added after the fork
/// and the length of its parent's history at the fork. Long chains are released in a loop, so
/// a song of any length cannot exhaust the stack.
class BeatHistory {
public:
    /// An entry >= 0 is the index of an accepted onset; one < 0 is minus the time of a beat that
    /// passed without one.
    using Entry = int64_t;

    BeatHistory() = default;
    BeatHistory(std::shared_ptr<BeatHistory> parent, std::size_t parentLength)
        : m_parent(std::move(parent)), m_parentLength(parentLength) {}
    BeatHistory(const BeatHistory&) = delete;
    BeatHistory& operator=(const BeatHistory&) = delete;
    ~BeatHistory();

    void Append(Entry entry) { m_entries.push_back(entry); }
    std::size_t Length() const { return m_parentLength + m_entries.size(); }
    /// Oldest first, the ancestors' entries included.
    std::vector<Entry> Entries() const;

private:
    std::shared_ptr<BeatHistory> m_parent;
    std::size_t m_parentLength = 0;
    std::vector<Entry> m_entries;
};

/// Follows one tempo and phase hypothesis through the onsets, predicting the next beat and
/// scoring the onsets that fall near its predictions.
class BeatAgent {
public:
    BeatAgent(int64_t intervalMs, const Onset& first, std::size_t firstIndex);

    /// Whether the agent lives on. With `expires`, one that has heard no onset for four seconds
    /// dies. An onset that is accepted with a large error first forks a clone into `clones`, which
    /// does not take it.
    bool Consider(const Onset& onset, std::size_t index, bool expires,
                  std::vector<BeatAgent>& clones);

    /// Agents of about the same tempo and phase.
    bool Duplicates(const BeatAgent& other) const;

    int64_t IntervalMs() const { return m_intervalMs; }
    float Score() const { return m_score; }
    const BeatHistory& History() const { return *m_history; }

private:
    BeatAgent Fork();

    int64_t m_intervalMs;
    float m_score;
    int64_t m_lastOnsetMs;
    int64_t m_nextBeatMs;
    std::shared_ptr<BeatHistory> m_history;
};

}  // namespace sonavex::beats
