#pragma once

#include <span>

namespace sonavex::models {

/// The decision-directed Wiener gains of one frame, from 0.05 to 1. They never reach zero, since
/// the effects take the phase of every bin from the model.
///
/// `cleanPower` is the estimate that the frame before left, and receives this frame's.
void WienerGains(std::span<const float> power, std::span<const float> noisePower,
                 std::span<float> cleanPower, std::span<float> gains);

}  // namespace sonavex::models
