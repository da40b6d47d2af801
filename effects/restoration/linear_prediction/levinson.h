#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// The Levinson-Durbin recursion in float or double, one order at a time, so that the caller
/// decides when a model is good enough or has gone wrong.
template <typename T>
class LevinsonRecursion {
public:
    /// Begins at order 0. The lags 0..p allow p steps.
    void Start(std::span<const T> autocorrelation);
    void RaiseOrder();

    std::size_t Order() const { return m_order; }
    /// The power of the prediction error, on the scale of the autocorrelation.
    T Error() const { return m_error; }
    /// The prediction-error filter [1, a1 .. ap], with zeros beyond the order reached.
    std::span<const T> Filter() const { return m_filter; }

private:
    std::vector<T> m_reversedLags;
    std::vector<T> m_filter;
    std::size_t m_order = 0;
    T m_error = 0;
};

}  // namespace sonavex
