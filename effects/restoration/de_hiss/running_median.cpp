#include "effects/restoration/de_hiss/running_median.h"

#include <cstdint>

#include "platform/numeric/simd.h"

namespace sonavex::dehiss {
namespace {

/// Counting has no branches to mispredict, unlike a binary search.
SONAVEX_HOT_LOOP int32_t CountBelow(std::span<const float> values, float limit) {
    int32_t count = 0;
    for (const float value : values) count += value < limit;
    return count;
}

}  // namespace

std::vector<float>::iterator CRunningMedian::PlaceOf(float value) {
    return m_sorted.begin() + CountBelow(m_sorted, value);
}

void CRunningMedian::Push(float value) {
    m_arrivals.Extend(1)[0] = value;
    m_sorted.insert(PlaceOf(value), value);
}

void CRunningMedian::PopFront() {
    m_sorted.erase(PlaceOf(m_arrivals.View().front()));
    m_arrivals.Drop(1);
}

void CRunningMedian::PopBack() {
    m_sorted.erase(PlaceOf(m_arrivals.View().back()));
    m_arrivals.DropBack(1);
}

void CRunningMedian::Clear() {
    m_sorted.clear();
    m_arrivals.Clear();
}

float CRunningMedian::GetMedian() const {
    const std::size_t middle = Count() / 2;
    return Count() % 2 == 1 ? m_sorted[middle] : (m_sorted[middle - 1] + m_sorted[middle]) * 0.5f;
}

}  // namespace sonavex::dehiss
