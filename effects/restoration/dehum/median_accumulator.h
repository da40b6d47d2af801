#pragma once

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

namespace sonavex::dehum {

/// The median of everything pushed so far; for an even count, the upper of the two middle values.
class CMedianAccumulator {
public:
    /// `value` may not be NaN.
    void Push(float value) {
        if (m_upper.empty() || value > m_upper.top()) {
            m_upper.push(value);
            if (m_upper.size() > m_lower.size() + 1) MoveTop(m_upper, m_lower);
        } else {
            m_lower.push(value);
            if (m_lower.size() > m_upper.size()) MoveTop(m_lower, m_upper);
        }
    }

    /// Needs at least one value.
    float Median() const { return m_upper.top(); }
    std::size_t Count() const { return m_lower.size() + m_upper.size(); }

private:
    template <typename From, typename To>
    static void MoveTop(From& from, To& to) {
        to.push(from.top());
        from.pop();
    }

    std::priority_queue<float> m_lower;
    std::priority_queue<float, std::vector<float>, std::greater<>> m_upper;
};

}  // namespace sonavex::dehum
