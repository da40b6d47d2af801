#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// One coordinate of a B-spline of up to the third degree over t = 0..1.
class CBSpline {
public:
    static constexpr std::size_t kMaxOrder = 4;

    /// Evenly spaced knots that make the spline begin and end on its outer control points.
    static std::vector<float> ClampedKnots(std::size_t order, std::size_t controlPoints);

    /// The knots ascend, and outnumber the control points by the order.
    void Set(std::span<const float> knots, std::span<const float> controlPoints);
    float Evaluate(float t) const;

private:
    std::vector<float> m_knots;
    std::vector<float> m_controlPoints;
    std::size_t m_degree = 0;
};

}  // namespace sonavex
