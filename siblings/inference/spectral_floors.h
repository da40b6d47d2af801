#pragma once

#include <cstddef>
#include <span>

namespace sonavex::models {

/// The least of each value and of all above it up to bin `highest`: a floor that never rises
/// toward lower bins. Values above `highest` are copied. `out` may be `in`.
void FallingFloor(std::span<const float> in, std::size_t highest, std::span<float> out);

/// `in`, held to a rise of at most `dbPerOctave` toward lower bins, from bin `highest` down to
/// bin `lowest`. Values outside the two are copied. `out` may be `in`.
void LimitRise(std::span<const float> in, std::size_t lowest, std::size_t highest,
               float dbPerOctave, std::span<float> out);

}  // namespace sonavex::models
