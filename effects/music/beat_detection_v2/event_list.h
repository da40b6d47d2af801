#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::CoreBeat {

enum class EventKind : uint32_t {
    kLowOnset = 0,    ///< "bd": a rise of broadband energy in the low band
    kNoiseBurst = 1,  ///< "sd": a burst of broadband noise
    kBoth = 2,
};

/// A frame that passed one of the two tests; the ranking value decides between neighbours.
struct OnsetCandidate {
    int64_t frame;
    float strength;  ///< 0..1
    float rank;
};
static_assert(sizeof(OnsetCandidate) == 16);

struct BeatEvent {
    int64_t frame;
    EventKind kind;
    float strength;  ///< 0..1
};
static_assert(sizeof(BeatEvent) == 16);

/// Turns the candidates of both kinds into one time-ordered list of events: neighbours of one
/// kind keep only the stronger-ranked, and events of any kind close together become one. An
/// event is ready once no later candidate can still merge with it.
class EventList {
public:
    /// Candidates or events at most this many frames apart are merged.
    void SetMinDistance(int32_t frames) { m_minDistance = frames; }
    void Clear();

    /// Candidates of a kind come in frame order, apart from repeats of the same frame.
    void AddCandidate(EventKind kind, const OnsetCandidate& candidate);
    /// Moves what it can to the events. At the end of the stream every event becomes ready;
    /// before it, the last candidate of each kind waits for a later neighbour.
    void Release(bool endOfStream);

    std::span<const BeatEvent> Ready() const { return std::span(m_events).first(m_readyCount); }
    /// Removes the first `count` ready events.
    void Take(std::size_t count);

private:
    void MergeNeighbours(std::vector<OnsetCandidate>& candidates) const;
    void MoveToEvents(std::vector<OnsetCandidate>& candidates, EventKind kind, bool endOfStream,
                      int64_t& lastMoved);
    void MergeEvents();

    int32_t m_minDistance = 0;
    std::vector<OnsetCandidate> m_lowOnsets;
    std::vector<OnsetCandidate> m_noiseBursts;
    std::vector<BeatEvent> m_events;
    std::size_t m_readyCount = 0;
    int64_t m_lastLowOnset = 0;
    int64_t m_lastNoiseBurst = 0;
};

}  // namespace sonavex::CoreBeat
