#pragma once

#include <cstddef>
#include <span>

namespace sonavex::models {

/// Row `index` of a table that is stored row after row.
template <typename Table>
auto Row(Table&& table, std::size_t index, std::size_t length) {
    return std::span(table).subspan(index * length, length);
}

/// Whether a frame of powers or magnitudes tells anything: padding is all zero, and damaged audio
/// is not finite. A frame that tells nothing is set to zero.
bool KeepIfLive(std::span<float> frame);
/// Whether `KeepIfLive` kept a frame: it holds anything at all.
bool WasKept(std::span<const float> frame);

inline constexpr std::size_t kMaxQuantileRows = 300;

/// The quantile of each column of a table of finite values, whose rows are as long as `out`. All
/// zero for an empty table.
void ColumnQuantiles(std::span<const float> table, float quantile, std::span<float> out);

/// The same for two quantiles at once, `lower` at most `upper`, for the price of little more than
/// one.
void ColumnQuantiles(std::span<const float> table, float lower, std::span<float> lowerOut,
                     float upper, std::span<float> upperOut);

/// The mean of each value and up to `reach` neighbours on either side. `out` may not be `in`.
void MovingMean(std::span<const float> in, std::size_t reach, std::span<float> out);

}  // namespace sonavex::models
