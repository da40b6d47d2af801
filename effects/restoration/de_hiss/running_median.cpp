/*
 * Holds each value twice, in order of arrival and in ascending order, and every change must update
 * both.
 */
#include "effects/restoration/de_hiss/running_median.h"

#include "dsp/selection.h"

namespace sonavex::dehiss {

std::vector<float>::iterator CRunningMedian::PlaceOf(float value) {
    return m_sorted.begin() + static_cast<std::ptrdiff_t>(CountBelow(m_sorted, value));
}

void CRunningMedian::Push(float value) {
    m_arrivals.Extend(1)[0] = value;
    m_sorted.insert(PlaceOf(value), value);
}

void CRunningMedian::PopFront() {
    // The value has to be read before it is dropped. Among equal values it makes no difference
    // which copy goes.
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
    // Four values average those at 1 and 2; five take the one at 2.
    const std::size_t middle = Count() / 2;
    return Count() % 2 == 1 ? m_sorted[middle] : (m_sorted[middle - 1] + m_sorted[middle]) * 0.5f;
}

}  // namespace sonavex::dehiss
