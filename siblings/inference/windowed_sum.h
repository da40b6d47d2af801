#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace sonavex::models {

/// Positions `first` up to but not including `end`.
struct Window {
    std::size_t first;
    std::size_t end;

    std::size_t Size() const { return end - first; }
};

/// The positions from `before` below `at` to `after` above it, cut to `low` up to `high`.
constexpr Window Around(std::size_t at, std::size_t before, std::size_t after, std::size_t low,
                        std::size_t high) {
    const std::size_t first = std::max(low, at - std::min(at, before));
    return {first, std::max(first, std::min(high, at + after + 1))};
}

/// The mean of `values` over `window`, which is not empty, summed in order.
inline float MeanOver(std::span<const float> values, Window window) {
    float sum = 0.0f;
    for (std::size_t i = window.first; i < window.end; ++i) sum += values[i];
    return sum / static_cast<float>(window.Size());
}

/// Sums of a sequence from its start, so that the sum over any window costs one subtraction.
/// Kept in double: a difference of two long sums keeps the precision of a short one.
class RunningSums {
public:
    explicit RunningSums(std::size_t length) : m_sums(length + 1) {}

    /// Takes the values `valueAt(0)` to `valueAt(count - 1)`, `count` at most the length.
    template <typename ValueAt>
    void Assign(std::size_t count, ValueAt valueAt) {
        m_count = count;
        for (std::size_t i = 0; i < count; ++i)
            m_sums[i + 1] = m_sums[i] + static_cast<double>(valueAt(i));
    }
    void Assign(std::span<const float> values) {
        Assign(values.size(), [&](std::size_t i) { return values[i]; });
    }

    std::size_t Count() const { return m_count; }
    /// The sum over `window`, which lies within the values.
    double Over(Window window) const { return m_sums[window.end] - m_sums[window.first]; }
    /// The sum from `first` to `last`, both included, cut to the values.
    double Between(std::size_t first, std::size_t last) const {
        return Over({std::min(first, m_count), std::min(last + 1, m_count)});
    }

private:
    std::vector<double> m_sums;
    std::size_t m_count = 0;
};

}  // namespace sonavex::models
