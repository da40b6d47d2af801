/*
 * Screens frames and takes statistics over tables stored row after row. Frames that tell nothing
 * are zeroed, and that zeroing is the mark by which they are recognised later. Quantiles are found
 * column by column: each column is gathered into a small buffer and a rank is selected there, so
 * the table itself is never reordered.
 */
#include "siblings/inference/statistics.h"

#include <algorithm>
#include <array>
#include <limits>

#include "dsp/selection.h"
#include "platform/numeric/vector_math.h"
#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

bool KeepIfLive(std::span<float> frame) {
    constexpr double kLargestSum = std::numeric_limits<float>::max() / 1024;  // room to compute in
    const double sum = numeric::Sum(frame);
    // NaN fails both comparisons and an infinite sum fails the second, so a damaged value condemns
    // its whole frame.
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
    // The buffer lives on the stack and bounds the table to `kMaxQuantileRows` rows.
    std::array<float, kMaxQuantileRows> storage;
    const std::span<float> column = std::span(storage).first(table.size() / columns);
    for (std::size_t k = 0; k < columns; ++k) {
        // Refilled for every column, which is why `take` may leave it in any order.
        for (std::size_t row = 0; row < column.size(); ++row)
            column[row] = table[row * columns + k];
        take(k, column);
    }
}

/// Where the quantile stands in a column of `rows` values.
std::size_t QuantileRank(float quantile, std::size_t rows) {
    // Rounds down: 0.5 of 9 rows is rank 4, the median, and 0.5 of 10 rows is rank 5, the upper of
    // the middle two. The quantile must stay below 1, or the rank would lie past the last row.
    return static_cast<std::size_t>(quantile * static_cast<float>(rows));
}

}  // namespace

void ColumnQuantiles(std::span<const float> table, float quantile, std::span<float> out) {
    const std::size_t rows = table.size() / out.size();
    if (rows == 0) {
        std::ranges::fill(out, 0.0f);
        return;
    }
    const std::size_t rank = QuantileRank(quantile, rows);
    ForEachColumn(table, out.size(), [&](std::size_t k, std::span<float> column) {
        out[k] = SelectRank(column, rank);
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
    const std::size_t lowerRank = QuantileRank(lower, rows);
    const std::size_t upperRank = QuantileRank(upper, rows);
    ForEachColumn(table, upperOut.size(), [&](std::size_t k, std::span<float> column) {
        // The upper rank has to be selected first, as the lower search relies on the partition it
        // leaves. With 20 rows and quantiles 0.1 and 0.5 the ranks are 2 and 10, so the second
        // search covers 10 values. Equal ranks share one result, because the part before the upper
        // element does not contain it.
        upperOut[k] = SelectRank(column, upperRank);
        // What lies before the upper element is the smallest part, which holds the lower one.
        lowerOut[k] =
            lowerRank < upperRank ? SelectRank(column.first(upperRank), lowerRank) : upperOut[k];
    });
}

// Every mean is read afresh from `in`: with a reach of 2, `out[3]` needs `in[1]`, which writing in
// place would already have replaced.
void MovingMean(std::span<const float> in, std::size_t reach, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = MeanOver(in, Around(i, reach, reach, 0, in.size()));
}

}  // namespace sonavex::models
