#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace sonavex::numeric {

/// A symmetric window has N - 1 in the denominator, so its ends are equal; a periodic one has N.
enum class WindowForm { kSymmetric, kPeriodic };

/// w[n] = a0 - a1 cos(x) + a2 cos(2x), computed in double.
template <typename T>
std::vector<T> CosineWindow(std::size_t length, WindowForm form, double a0, double a1, double a2) {
    std::vector<T> window(length, T{1});
    if (length < 2) return window;
    const auto period = static_cast<double>(form == WindowForm::kSymmetric ? length - 1 : length);
    for (std::size_t n = 0; n < length; ++n) {
        const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / period;
        window[n] = static_cast<T>(a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x));
    }
    return window;
}

template <typename T = float>
std::vector<T> HannWindow(std::size_t length, WindowForm form = WindowForm::kSymmetric) {
    return CosineWindow<T>(length, form, 0.5, 0.5, 0.0);
}

template <typename T = float>
std::vector<T> HammingWindow(std::size_t length, WindowForm form = WindowForm::kSymmetric) {
    return CosineWindow<T>(length, form, 0.54, 0.46, 0.0);
}

template <typename T = float>
std::vector<T> BlackmanWindow(std::size_t length, WindowForm form = WindowForm::kSymmetric) {
    return CosineWindow<T>(length, form, 0.42, 0.5, 0.08);
}

}  // namespace sonavex::numeric
