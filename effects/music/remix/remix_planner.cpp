#include "effects/music/remix/remix_planner.h"

#include <algorithm>
#include <cstdlib>

namespace sonavex::remix {
namespace {

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(std::min(a1, b1) - std::max(a0, b0), 0);
}

}  // namespace

std::vector<RemixSegment> RemixPlanner::Plan(const Request& request,
                                             std::atomic<float>& progress) const {
    const std::vector<RepeatRecord>& primary = m_repeats.primary;
    if (primary.empty()) return {};
    std::vector<Candidate> candidates;
    candidates.reserve(primary.size());
    for (std::size_t i = 0; i < primary.size(); ++i) {
        progress.store(static_cast<float>(i + 1) / static_cast<float>(primary.size()),
                       std::memory_order_relaxed);
        candidates.push_back(Build(i, request));
    }

    const auto distance = [&](const Candidate& c) {
        return std::abs(request.targetSamples - c.length);
    };
    std::ranges::stable_sort(candidates, [&](const Candidate& a, const Candidate& b) {
        if (a.reached != b.reached) return a.reached;
        if (a.segments.size() != b.segments.size()) return a.segments.size() < b.segments.size();
        return distance(a) < distance(b);
    });
    // The reached ones come first; keep only them when there are any.
    const auto unreached = std::ranges::find(candidates, false, &Candidate::reached);
    const std::size_t kept = unreached == candidates.begin()
                                 ? candidates.size()
                                 : static_cast<std::size_t>(unreached - candidates.begin());
    return Choose(std::span(candidates).first(kept), request.selector).segments;
}

/// Starts from record `first` of the primary list; then, while that has not reached, from the
/// start of the primary list until a pass changes nothing, and then of the secondary list.
RemixPlanner::Candidate RemixPlanner::Build(std::size_t first, const Request& request) const {
    Candidate candidate{{{0, m_total}}, m_total, 0.0f, false};
    bool reached = ApplyRepeats(m_repeats.primary, first, candidate, request);
    for (const std::vector<RepeatRecord>* list : {&m_repeats.primary, &m_repeats.secondary}) {
        while (!reached) {
            const int64_t before = candidate.length;
            reached = ApplyRepeats(*list, 0, candidate, request);
            if (candidate.length == before) break;
        }
    }
    candidate.reached = reached;
    candidate.score /= static_cast<float>(candidate.segments.size());
    return candidate;
}

bool RemixPlanner::ApplyRepeats(std::span<const RepeatRecord> list, std::size_t first,
                                Candidate& candidate, const Request& request) const {
    int64_t best = std::abs(request.targetSamples - candidate.length);
    for (std::size_t k = first; k < list.size(); ++k) {
        const RepeatRecord& record = list[k];
        // A length equal to the target counts as too long.
        const bool cutting = candidate.length >= request.targetSamples;
        const int64_t delta = cutting ? -record.lag : record.lag;
        const int64_t distance = std::abs(request.targetSamples - (candidate.length + delta));
        if (distance >= best || !ApplyAt(record, cutting, candidate)) continue;
        candidate.length += delta;
        candidate.score += record.score;
        if (distance <= request.toleranceSamples) return true;
        best = distance;
    }
    return false;
}

/// Splits the first segment where the repeat's two stretches allow the jump: a cut jumps from the
/// earlier stretch forward to the later one, a repeat from the later one back.
bool RemixPlanner::ApplyAt(const RepeatRecord& record, bool cutting, Candidate& candidate) const {
    const int64_t s = record.start;
    const int64_t lag = record.lag;
    const int64_t len = record.length;
    std::vector<RemixSegment>& segments = candidate.segments;
    for (std::size_t j = 0; j < segments.size(); ++j) {
        const int64_t a = segments[j].start;
        const int64_t end = a + segments[j].length;
        const int64_t inLater = Overlap(a, end, s, s + len);
        if (inLater <= 0) continue;
        int64_t headEnd = 0;
        int64_t nextStart = 0;
        if (cutting) {
            const int64_t inEarlier = Overlap(a, end, s - lag, s - lag + len);
            if (len > segments[j].length || inEarlier <= 0) continue;
            const int64_t x = len - inEarlier;
            headEnd = s - lag + x;
            nextStart = s + x;
        } else {
            const int64_t x = a < s ? 0 : len - inLater;
            headEnd = s + x;
            nextStart = s - lag + x;
        }
        const int64_t head = headEnd - a;
        const int64_t tail = end - nextStart;
        // A join that would play a stretch backwards is no join.
        if (head < 0 || tail < 0 || !HasRoomAround(candidate, j, head, tail)) continue;
        segments[j].length = head;
        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(j) + 1, {nextStart, tail});
        return true;
    }
    return false;
}

/// A join may not leave a short segment beside another short one, which would be heard as a
/// stutter: each side needs a neighbour, or a piece of its own, longer than half a second.
bool RemixPlanner::HasRoomAround(const Candidate& candidate, std::size_t j, int64_t head,
                                 int64_t tail) const {
    const std::vector<RemixSegment>& segments = candidate.segments;
    const bool before = j == 0 || segments[j - 1].length > m_half || head > m_half;
    const bool after = j + 1 == segments.size() || segments[j + 1].length > m_half || tail > m_half;
    return before && after;
}

/// The variation picks a slice of the ranked list; within it, fewer segments and then a higher
/// score win.
const RemixPlanner::Candidate& RemixPlanner::Choose(std::span<const Candidate> kept,
                                                    uint32_t selector) {
    const auto last = static_cast<float>(kept.size() - 1);
    const auto lo =
        static_cast<std::size_t>((100.0f - static_cast<float>(selector)) / 100.0f * last);
    const auto hi =
        std::min(static_cast<std::size_t>((101.0f - static_cast<float>(selector)) / 100.0f * last),
                 kept.size() - 1);
    std::vector<const Candidate*> slice;
    for (std::size_t i = lo; i <= hi; ++i) slice.push_back(&kept[i]);
    std::ranges::stable_sort(slice, [](const Candidate* a, const Candidate* b) {
        if (a->segments.size() != b->segments.size())
            return a->segments.size() < b->segments.size();
        return a->score > b->score;
    });
    return *slice.front();
}

}  // namespace sonavex::remix
