#include "siblings/inference/statistics.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#include "platform/numeric/vector_math.h"

namespace sonavex::models {

bool KeepIfLive(std::span<float> frame) {
    constexpr double kLargestSum = std::numeric_limits<float>::max() / 1024;  // room to compute in
    const double sum = numeric::Sum(frame);
    if (sum > 0.0 && sum < kLargestSum) return true;
    std::ranges::fill(frame, 0.0f);
    return false;
}

bool WasKept(std::span<const float> frame) {
    return std::ranges::any_of(frame, [](float value) { return value != 0.0f; });
}

namespace {

/// Hands `take` each column of the table in turn, as values that it may reorder.
template <typename Take>
void ForEachColumn(std::span<const float> table, std::size_t columns, Take take) {
    std::array<float, kMaxQuantileRows> storage;
    const std::span<float> column = std::span(storage).first(table.size() / columns);
    for (std::size_t k = 0; k < columns; ++k) {
        for (std::size_t row = 0; row < column.size(); ++row)
            column[row] = table[row * columns + k];
        take(k, column);
    }
}

/// Where the quantile stands in a column of `rows` values.
std::ptrdiff_t QuantileRank(float quantile, std::size_t rows) {
    return static_cast<std::ptrdiff_t>(quantile * static_cast<float>(rows));
}

}  // namespace

void ColumnQuantiles(std::span<const float> table, float quantile, std::span<float> out) {
    const std::size_t rows = table.size() / out.size();
    if (rows == 0) {
        std::ranges::fill(out, 0.0f);
        return;
    }
    const std::ptrdiff_t rank = QuantileRank(quantile, rows);
    ForEachColumn(table, out.size(), [&](std::size_t k, std::span<float> column) {
        const auto nth = column.begin() + rank;
        std::nth_element(column.begin(), nth, column.end());
        out[k] = *nth;
    });
}

void ColumnQuantiles(std::span<const float> table, float lower, std::span<float> lowerOut,
                     float upper, std::span<float> upperOut) {
    const std::size_t rows = table.size() / upperOut.size();
    if (rows == 0) {
        std::ranges::fill(lowerOut, 0.0f);
        std::ranges::fill(upperOut, 0.0f);
        return;
    }
    const std::ptrdiff_t lowerRank = QuantileRank(lower, rows);
    const std::ptrdiff_t upperRank = QuantileRank(upper, rows);
    ForEachColumn(table, upperOut.size(), [&](std::size_t k, std::span<float> column) {
        const auto lowerNth = column.begin() + lowerRank, upperNth = column.begin() + upperRank;
        // What lies before the upper element is the smallest part, which holds the lower one.
        std::nth_element(column.begin(), upperNth, column.end());
        std::nth_element(column.begin(), lowerNth, upperNth);
        upperOut[k] = *upperNth;
        lowerOut[k] = *lowerNth;
    });
}

void MovingMean(std::span<const float> in, std::size_t reach, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t first = i - std::min(i, reach);
        const std::span<const float> around =
            in.subspan(first, std::min(i + reach + 1, in.size()) - first);
        out[i] =
            std::accumulate(around.begin(), around.end(), 0.0f) / static_cast<float>(around.size());
    }
}

}  // namespace sonavex::models
