#pragma once

#include <cstdint>
#include <span>

namespace sonavex::declick {

/// The symmetric low-pass of 15 to 32 taps for a bandwidth, where 0 stands for the widest. There is
/// one family for 48 kHz and one for all other rates. The taps live as long as the module.
std::span<const float> LowPassFor(uint32_t sampleRate, uint32_t bandwidthKhz);

}  // namespace sonavex::declick
