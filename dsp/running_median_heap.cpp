/*
 * Tracks the median of the last `window` values without sorting them. Place 0 holds the median,
 * positive places a heap of larger values with the smallest at its root, and negative places a
 * heap of smaller ones with the largest at its root. m_data is a ring of values by slot; m_pos and
 * SlotAt map slot to place and back, and must stay inverse. Insert overwrites the oldest slot,
 * then restores the order from its place.
 */
#include "dsp/running_median_heap.h"

#include <utility>

namespace sonavex {

RunningMedianHeap::RunningMedianHeap(std::size_t window)
    : m_window(static_cast<int>(window)), m_data(window), m_pos(window), m_heap(window) {
    // While the window fills, its slots join the two heaps in turn: 0, -1, +1, -2, +2, ...
    for (int slot = 0; slot < m_window; ++slot) {
        m_pos[slot] = (slot + 1) / 2 * (slot % 2 == 1 ? kLower : kUpper);
        SlotAt(m_pos[slot]) = slot;
    }
}

template <RunningMedianHeap::Side kSide>
bool RunningMedianHeap::IsNearerTheMedian(int place, int other) const {
    return kSide == kUpper ? ValueAt(place) < ValueAt(other) : ValueAt(other) < ValueAt(place);
}

// Halving rounds toward 0, so places 1 and -1 both have the median as parent. Equal values are not
// swapped, which ends the walks early.
template <RunningMedianHeap::Side kSide>
bool RunningMedianHeap::PromoteIfOutOfOrder(int place) {
    const int parent = place / 2;
    if (!IsNearerTheMedian<kSide>(place, parent)) return false;
    std::swap(SlotAt(place), SlotAt(parent));
    m_pos[SlotAt(place)] = place;
    m_pos[SlotAt(parent)] = parent;
    return true;
}

template <RunningMedianHeap::Side kSide>
void RunningMedianHeap::SortDown(int place) {
    // With an even count the lower heap has the extra value: 4 values give 1 above and 2 below.
    const int size = kSide == kUpper ? (m_count - 1) / 2 : m_count / 2;
    for (; place * kSide <= size; place *= 2) {
        // Place 1 is a root with no sibling; further out, `place` arrives as the first child of a
        // pair.
        const bool hasSibling = place * kSide > 1 && place * kSide < size;
        if (hasSibling && IsNearerTheMedian<kSide>(place + kSide, place)) place += kSide;
        if (!PromoteIfOutOfOrder<kSide>(place)) return;
    }
}

template <RunningMedianHeap::Side kSide>
void RunningMedianHeap::Settle(int place, bool movedOutward) {
    // A value that moved away from the median can only be out of order with its children, the
    // first of which is at 2 * place.
    if (movedOutward) return SortDown<kSide>(2 * place);
    while (place != 0 && PromoteIfOutOfOrder<kSide>(place)) place /= 2;
    // A value that became the median may belong further on, in the other heap.
    constexpr Side kOther = kSide == kUpper ? kLower : kUpper;
    if (place == 0) SortDown<kOther>(kOther);
}

void RunningMedianHeap::Insert(float value) {
    const bool replaces = m_count == m_window;
    const int place = m_pos[m_next];
    // The old value tells Settle which way the slot moved; while the window fills it means
    // nothing, hence `replaces`.
    const float old = std::exchange(m_data[m_next], value);
    if (++m_next == m_window) m_next = 0;
    if (!replaces) ++m_count;

    if (place > 0) {
        Settle<kUpper>(place, replaces && old < value);
    } else if (place < 0) {
        Settle<kLower>(place, replaces && value < old);
    } else {
        // The median itself was replaced, so either heap's root may now belong at place 0.
        SortDown<kLower>(kLower);
        SortDown<kUpper>(kUpper);
    }
}

float RunningMedianHeap::Get() const {
    if (m_count == 0) return 0.0f;
    // For an even count the lower root at -1 is the other middle value, matching the sizes in
    // SortDown.
    return m_count % 2 == 1 ? ValueAt(0) : (ValueAt(0) + ValueAt(-1)) * 0.5f;
}

}  // namespace sonavex
