/*
 * Builds a prediction-error filter from autocorrelation lags, one coefficient per call. Start must
 * come first, with at least lag 0, and each RaiseOrder then updates the filter and its error in
 * place.
 */
#include "effects/restoration/linear_prediction/levinson.h"

#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

/// Each coefficient takes in its mirror image. The halves are `count` long and do not overlap.
template <typename T>
[[gnu::always_inline]] inline void ReflectHalves(T* __restrict low, T* __restrict high,
                                                 std::size_t count, T reflection) {
    for (std::size_t j = 0; j < count; ++j) {
        const T a = low[j];
        const T b = high[count - 1 - j];
        low[j] = a + reflection * b;
        high[count - 1 - j] = b + reflection * a;
    }
}

SONAVEX_HOT_LOOP void Reflect(std::span<float> low, std::span<float> high, float reflection) {
    ReflectHalves(low.data(), high.data(), low.size(), reflection);
}

SONAVEX_HOT_LOOP void Reflect(std::span<double> low, std::span<double> high, double reflection) {
    ReflectHalves(low.data(), high.data(), low.size(), reflection);
}

}  // namespace

template <typename T>
void LevinsonRecursion<T>::Start(std::span<const T> autocorrelation) {
    // In reverse order, the lags line up with the filter for a plain dot product.
    m_reversedLags.assign(autocorrelation.rbegin(), autocorrelation.rend());
    m_filter.assign(autocorrelation.size(), 0);
    m_filter[0] = 1;
    m_order = 0;
    m_error = autocorrelation[0];
}

template <typename T>
void LevinsonRecursion<T>::RaiseOrder() {
    const T unexplained = numeric::Dot(Filter().first(m_order + 1),
                                       std::span<const T>(m_reversedLags).last(m_order + 2));
    // The error must not be 0 here. From lags 1 and 0.5, the first step gives a reflection of
    // -0.5, an error of 0.75 and the filter [1, -0.5]. A reflection of magnitude 1 or more brings
    // the error to 0 or below, which the caller can see in Error().
    const T reflection = -unexplained / m_error;
    m_error *= 1 - reflection * reflection;

    const std::span<T> known = std::span(m_filter).subspan(1, m_order);
    Reflect(known.first(m_order / 2), known.last(m_order / 2), reflection);
    // With an odd count the middle coefficient is its own mirror image.
    if (m_order % 2 != 0) known[m_order / 2] *= 1 + reflection;
    m_filter[++m_order] = reflection;
}

template class LevinsonRecursion<float>;
template class LevinsonRecursion<double>;

}  // namespace sonavex
