/*
 * Turns the measured windows of one or more passes into a single list of loud segments.
 * FindSegments makes one list per pass with LoudStretches, then lets MergeNext take the earliest
 * segment from the lists until all are used up. The merge relies on each list being in order of
 * its starts.
 */
#include "effects/dynamics/ducking/segments.h"

#include <algorithm>

namespace sonavex::ducking {
namespace {

/// The segments of a pass that have not been merged yet.
using Cursor = std::span<const Segment>;

std::vector<Segment> LoudStretches(const Pass& windows, float thresholdDb) {
    std::vector<Segment> segments;
    bool inside = false;
    for (const DuckingWindow& window : windows) {
        if (!inside && window.levelDb >= thresholdDb) {
            segments.push_back({window.startMs, window.endMs});
            inside = true;
        }
        // At a threshold of -40 dB, windows of 500 ms from time 0 with levels -50, -30, -35 and
        // -45 give one segment, 500 to 1500.
        if (window.levelDb < thresholdDb) inside = false;
        if (inside) segments.back().endMs = window.endMs;
    }
    return segments;
}

/// Takes the earliest segment and extends it, once, by those that start within it.
Segment MergeNext(std::span<Cursor> cursors) {
    const auto startOf = [](const Cursor& cursor) { return cursor.front().startMs; };
    const Segment first = std::ranges::min(cursors, {}, startOf).front();
    Segment merged = first;
    // Starts are compared with first.endMs, not with the growing end. From 0-1000, 800-2000 and
    // 1500-3000 in three passes come 0-2000 and then 1500-3000.
    for (Cursor& cursor : cursors) {
        while (cursor.size() > 1 && cursor[1].startMs <= first.endMs) cursor = cursor.subspan(1);
        if (cursor.front().startMs <= first.endMs)
            merged.endMs = std::max(merged.endMs, cursor.front().endMs);
    }
    // The earliest segment is used up here at the latest, so each call shortens a cursor and the
    // loop in FindSegments ends.
    for (Cursor& cursor : cursors) {
        while (!cursor.empty() && cursor.front().endMs <= merged.endMs) cursor = cursor.subspan(1);
    }
    return merged;
}

}  // namespace

float SensitivityThreshold(uint32_t sensitivity) {
    constexpr float kKnotsDb[] = {-60, -40, -24, -12, -3};
    constexpr uint32_t kKnotSpacing = 25;
    // Subtracting 1 puts a knot at the end of the stretch below it, so 100 gives k = 3 and the
    // read of k + 1 stays in the table. Zero is set apart because the unsigned subtraction would
    // wrap. For 60, k is 2 and the share 0.4, which gives -19.2 dB.
    const uint32_t k = sensitivity == 0 ? 0 : (sensitivity - 1) / kKnotSpacing;
    const float share = static_cast<float>(sensitivity - k * kKnotSpacing) / kKnotSpacing;
    return kKnotsDb[k] + share * (kKnotsDb[k + 1] - kKnotsDb[k]);
}

std::vector<Segment> FindSegments(std::span<const Pass> passes, float thresholdDb) {
    std::vector<std::vector<Segment>> lists;
    for (const Pass& pass : passes) lists.push_back(LoudStretches(pass, thresholdDb));
    if (lists.size() == 1) return lists.front();

    std::vector<Cursor> cursors(lists.begin(), lists.end());
    std::vector<Segment> merged;
    while (true) {
        // MergeNext reads the front of each cursor, so none may be empty.
        std::erase_if(cursors, [](const Cursor& cursor) { return cursor.empty(); });
        if (cursors.empty()) return merged;
        merged.push_back(MergeNext(cursors));
    }
}

}  // namespace sonavex::ducking
