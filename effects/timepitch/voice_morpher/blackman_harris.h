#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace sonavex::voice {

/// The symmetric four-term window, scaled to a sum of 1.
std::vector<float> BlackmanHarrisWindow(std::size_t length);

inline constexpr int kLobeHalfWidthBins = 4;
using Lobe = std::array<float, 2 * kLobeHalfWidthBins + 1>;

/// The main lobe of that window's transform, whose peak is 1. Element j is its value at
/// `offsetBins` + j - kLobeHalfWidthBins; `offsetBins` lies within -0.5..0.5.
Lobe BlackmanHarrisLobe(float offsetBins);

}  // namespace sonavex::voice
