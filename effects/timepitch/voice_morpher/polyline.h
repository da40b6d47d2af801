#pragma once

#include <cstddef>
#include <span>

namespace sonavex::voice {

struct Knot {
    float x;
    float y;
};

/// Reads straight lines between knots, in one sweep: no query may be lower than the one before.
class PolylineReader {
public:
    /// At least one knot, in ascending order.
    explicit PolylineReader(std::span<const Knot> knots) : m_knots(knots) {}

    /// 0 before the first knot, and the last knot's value after the last.
    float InterpolateLinear(float x) {
        while (m_next < m_knots.size() && m_knots[m_next].x < x) ++m_next;
        if (m_next == m_knots.size()) return m_knots.back().y;
        const Knot& after = m_knots[m_next];
        if (after.x == x) return after.y;
        if (m_next == 0) return 0.0f;
        const Knot& before = m_knots[m_next - 1];
        return before.y + (after.y - before.y) * (x - before.x) / (after.x - before.x);
    }

private:
    std::span<const Knot> m_knots;
    std::size_t m_next = 0;
};

}  // namespace sonavex::voice
