#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/dynamics/ducking/window_meter.h"

namespace sonavex::ducking {

inline constexpr uint32_t kMaxSensitivity = 100;

struct Segment {
    int64_t startMs;
    int64_t endMs;
};

/// In dB, for a sensitivity of at most kMaxSensitivity.
float SensitivityThreshold(uint32_t sensitivity);

/// The stretches in which any pass is at or above the threshold, by their starts. Where passes
/// chain together, neighbours may overlap; their union is still right.
std::vector<Segment> FindSegments(std::span<const Pass> passes, float thresholdDb);

}  // namespace sonavex::ducking
