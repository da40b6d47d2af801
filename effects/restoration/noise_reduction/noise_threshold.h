#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effects/restoration/noise_reduction/layout.h"

namespace sonavex::nr {

/// The amplitude below which a subband sample counts as noise: the universal threshold of wavelet
/// shrinkage, from the median sample within the widest bandwidth that the stream has shown.
///
/// Until that first reaches an audible level, everything counts as noise.
class NoiseThreshold {
public:
    /// `smoothed` asks for the median of the last 64 hops, once there have been that many.
    float Update(const Subbands& squares, const BandValues& power, bool smoothed);

private:
    std::size_t m_bandwidth = 128;  // in subband samples
    std::array<float, 64> m_history{};
    std::size_t m_nextSlot = 0;
    bool m_activated = false;
    uint64_t m_activeHops = 0;
};

}  // namespace sonavex::nr
