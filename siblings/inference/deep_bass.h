#pragma once

#include <span>

namespace sonavex::models {

/// The deepest bins hold the deepest bass, and the steepest noise: how much music the bins above
/// them found tells the two apart. Where they found music, the noise of the deepest bins may rise
/// toward 0 Hz no faster than the steepest noise of a room.
void LowerUnderBass(std::span<const float> music, std::span<float> noise);

}  // namespace sonavex::models
