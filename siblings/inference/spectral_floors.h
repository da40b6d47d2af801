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

/// The least-squares slope of `values` in dB against the octave of the bin, over bins `first` to
/// `last`, leaving out empty bins. Minus infinity when fewer than three bins hold anything.
float SlopeDbPerOctave(std::span<const float> values, std::size_t first, std::size_t last);

}  // namespace sonavex::models
