#pragma once

#include <cstddef>
#include <vector>

namespace sonavex {

/// The median of the last N values of a stream, in O(log N) per value.
///
/// Heap place 0 holds the median, places -1, -2, ... a max-heap of the lower values and places
/// 1, 2, ... a min-heap of the upper ones. The parent of place i is i / 2.
class RunningMedianHeap {
public:
    /// `window` is at least 1.
    explicit RunningMedianHeap(std::size_t window);

    /// Replaces the oldest value once the window is full.
    void Insert(float value);
    /// The mean of the two middle values for an even count, and 0 before the first value.
    float Get() const;

private:
    /// Direction of a heap's places from the median.
    enum Side { kLower = -1, kUpper = 1 };

    int& SlotAt(int place) { return m_heap[place + m_window / 2]; }
    float ValueAt(int place) const { return m_data[m_heap[place + m_window / 2]]; }

    template <Side kSide>
    bool IsNearerTheMedian(int place, int other) const;
    template <Side kSide>
    bool PromoteIfOutOfOrder(int place);
    template <Side kSide>
    void SortDown(int place);
    template <Side kSide>
    void Settle(int place, bool movedOutward);

    int m_window;
    std::vector<float> m_data;  // circular queue of the values
    std::vector<int> m_pos;     // queue slot -> heap place
    std::vector<int> m_heap;    // heap place -> queue slot
    int m_next = 0;
    int m_count = 0;
};

}  // namespace sonavex
