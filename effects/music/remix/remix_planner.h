#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/music/remix/repeat_record.h"
#include "sonavex/params/remix.h"

namespace sonavex::remix {

using params::remix::RemixSegment;

/// Plans a song to a target length by cutting out or repeating lags where the song matches itself.
/// Every join lands on material that sounds like the material it replaces.
///
/// One candidate plan is built from each primary repeat: greedy passes over the repeats, each
/// applied where it brings the length nearer the target. The candidates are ranked (reached the
/// target, fewer segments, nearer), and the variation picks among them.
class RemixPlanner {
public:
    struct Request {
        int64_t targetSamples;
        int64_t toleranceSamples;
        uint32_t selector;  ///< 100 - variation: 100 the best-ranked, 0 the last.
    };

    RemixPlanner(const RepeatLists& repeats, int64_t totalSamples, int64_t halfSecondSamples)
        : m_repeats(repeats), m_total(totalSamples), m_half(halfSecondSamples) {}

    /// Empty without primary repeats. `progress` goes up to 1 as candidates are built.
    std::vector<RemixSegment> Plan(const Request& request, std::atomic<float>& progress) const;

private:
    struct Candidate {
        std::vector<RemixSegment> segments;
        int64_t length;
        float score;
        bool reached;
    };

    Candidate Build(std::size_t first, const Request& request) const;
    /// One greedy pass over `list` from record `first`; answers whether it reached the target.
    bool ApplyRepeats(std::span<const RepeatRecord> list, std::size_t first, Candidate& candidate,
                      const Request& request) const;
    bool ApplyAt(const RepeatRecord& record, bool cutting, Candidate& candidate) const;
    bool HasRoomAround(const Candidate& candidate, std::size_t j, int64_t head, int64_t tail) const;
    static const Candidate& Choose(std::span<const Candidate> kept, uint32_t selector);

    const RepeatLists& m_repeats;
    int64_t m_total;
    int64_t m_half;
};

}  // namespace sonavex::remix
