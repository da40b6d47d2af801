#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"

namespace sonavex::dehiss {

/// A window of values that grows and shrinks at will, kept in order. At the hundred or so values
/// that it is meant for, moving an array is quicker than any tree. No value may be NaN.
class CRunningMedian {
public:
    void Push(float value);
    /// Remove the oldest, or the newest, value of a window that is not empty.
    void PopFront();
    void PopBack();
    void Clear();

    std::size_t Count() const { return m_sorted.size(); }
    /// The mean of the two middle values for an even count, which may not be 0.
    float GetMedian() const;
    std::span<const float> Sorted() const { return m_sorted; }

private:
    std::vector<float>::iterator PlaceOf(float value);

    std::vector<float> m_sorted;
    SampleQueue m_arrivals;
};

}  // namespace sonavex::dehiss
