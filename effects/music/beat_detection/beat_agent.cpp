#include "effects/music/beat_detection/beat_agent.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sonavex::beats {
namespace {

constexpr int64_t kExpiryMs = 4000;
/// Beats without onsets are recorded only this soon after the last onset.
constexpr int64_t kRecordedGapMs = 4001;
/// The window around a prediction, as shares of the interval.
constexpr double kEarlyShare = 0.1;
constexpr double kLateShare = 0.2;
/// An onset further than this from the prediction may also be a wrong guess, so the agent forks.
constexpr int64_t kForkErrorMs = 20;
/// The interval moves by this fraction of the error.
constexpr int64_t kCorrectionDivisor = 20;
constexpr int64_t kDuplicateIntervalMs = 10;
constexpr int64_t kDuplicatePhaseMs = 20;

}  // namespace

BeatHistory::~BeatHistory() {
    std::shared_ptr<BeatHistory> ancestor = std::move(m_parent);
    while (ancestor && ancestor.use_count() == 1) {
        std::shared_ptr<BeatHistory> next = std::move(ancestor->m_parent);
        ancestor = std::move(next);
    }
}

std::vector<BeatHistory::Entry> BeatHistory::Entries() const {
    std::vector<const BeatHistory*> chain;
    for (const BeatHistory* node = this; node; node = node->m_parent.get()) chain.push_back(node);

    std::vector<Entry> entries;
    entries.reserve(Length());
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        // The parent may have grown since the fork; only its history up to the fork counts.
        entries.resize(std::min(entries.size(), (*node)->m_parentLength));
        entries.insert(entries.end(), (*node)->m_entries.begin(), (*node)->m_entries.end());
    }
    return entries;
}

BeatAgent::BeatAgent(int64_t intervalMs, const Onset& first, std::size_t firstIndex)
    : m_intervalMs(intervalMs),
      m_score(first.salience),
      m_lastOnsetMs(first.timeMs),
      m_nextBeatMs(first.timeMs + intervalMs),
      m_history(std::make_shared<BeatHistory>()) {
    m_history->Append(static_cast<BeatHistory::Entry>(firstIndex));
}

BeatAgent BeatAgent::Fork() {
    BeatAgent clone = *this;
    clone.m_history = std::make_shared<BeatHistory>(m_history, m_history->Length());
    return clone;
}

bool BeatAgent::Consider(const Onset& onset, std::size_t index, bool expires,
                         std::vector<BeatAgent>& clones) {
    const int64_t t = onset.timeMs;
    if (expires && t - m_lastOnsetMs > kExpiryMs) return false;

    const auto interval = static_cast<double>(m_intervalMs);
    while (static_cast<double>(t) > static_cast<double>(m_nextBeatMs) + kLateShare * interval) {
        if (t - m_lastOnsetMs < kRecordedGapMs) m_history->Append(-m_nextBeatMs);
        m_nextBeatMs += m_intervalMs;
    }
    const auto next = static_cast<double>(m_nextBeatMs);
    if (static_cast<double>(t) < next - kEarlyShare * interval) return true;

    const int64_t errorMs = std::abs(m_nextBeatMs - t);
    if (errorMs > kForkErrorMs) clones.push_back(Fork());
    m_history->Append(static_cast<BeatHistory::Entry>(index));
    m_intervalMs += (t - m_nextBeatMs) / kCorrectionDivisor;
    const double margin =
        (t < m_nextBeatMs ? kEarlyShare : kLateShare) * static_cast<double>(m_intervalMs);
    m_score = static_cast<float>(m_score + (1.0 - static_cast<double>(errorMs) / margin * 0.5) *
                                               onset.salience);
    m_nextBeatMs = t + m_intervalMs;
    m_lastOnsetMs = t;
    return true;
}

bool BeatAgent::Duplicates(const BeatAgent& other) const {
    return std::abs(m_intervalMs - other.m_intervalMs) <= kDuplicateIntervalMs &&
           std::abs(m_nextBeatMs - other.m_nextBeatMs) <= kDuplicatePhaseMs;
}

}  // namespace sonavex::beats
