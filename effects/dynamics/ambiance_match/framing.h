#pragma once

#include <cstddef>

/// The short-time transform of the ambience engine, which is the same at every sample rate.
namespace sonavex::ambiance {

inline constexpr std::size_t kFrameLength = 4096;
inline constexpr std::size_t kHop = kFrameLength / 2;
inline constexpr std::size_t kBins = kFrameLength / 2 + 1;

}  // namespace sonavex::ambiance
