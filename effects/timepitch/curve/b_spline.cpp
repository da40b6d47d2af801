/*
 * Evaluates a spline from the knots and control points given to Set, which also derives the degree
 * from their counts. Evaluate finds the knot interval that holds t and blends the degree + 1
 * points that act there.
 */
#include "effects/timepitch/curve/b_spline.h"

#include <algorithm>
#include <array>

namespace sonavex {

// Needs at least as many control points as the order, or the subtraction wraps. Order 4 with 5
// points gives 2 pieces and the 9 knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1.
std::vector<float> CBSpline::ClampedKnots(std::size_t order, std::size_t controlPoints) {
    const std::size_t pieces = controlPoints - order + 1;
    std::vector<float> knots(order, 0.0f);
    for (std::size_t j = 1; j < pieces; ++j)
        knots.push_back(static_cast<float>(j) / static_cast<float>(pieces));
    knots.resize(controlPoints + order, 1.0f);
    return knots;
}

void CBSpline::Set(std::span<const float> knots, std::span<const float> controlPoints) {
    m_knots.assign(knots.begin(), knots.end());
    m_controlPoints.assign(controlPoints.begin(), controlPoints.end());
    m_degree = knots.size() - controlPoints.size() - 1;
}

float CBSpline::Evaluate(float t) const {
    // The basis functions cover half-open intervals, which leaves out the very end.
    if (t == 1.0f) return m_controlPoints.back();
    // Written as a negation so that a NaN also gives 0.
    if (!(t >= m_knots[m_degree] && t < m_knots[m_controlPoints.size()])) return 0.0f;

    // De Boor's recursion over the few control points whose basis functions reach t.
    const std::size_t first = std::ranges::upper_bound(m_knots, t) - m_knots.begin() - 1 - m_degree;
    std::array<double, kMaxOrder> points{};
    std::copy_n(&m_controlPoints[first], m_degree + 1, points.begin());
    for (std::size_t level = 1; level <= m_degree; ++level) {
        // Runs downward so that points[j - 1] still holds the previous level. The divisor is never
        // zero, since left <= t < right.
        for (std::size_t j = m_degree; j >= level; --j) {
            const double left = m_knots[first + j];
            const double right = m_knots[first + j + m_degree + 1 - level];
            points[j] = points[j - 1] + (t - left) / (right - left) * (points[j] - points[j - 1]);
        }
    }
    return static_cast<float>(points[m_degree]);
}

}  // namespace sonavex
