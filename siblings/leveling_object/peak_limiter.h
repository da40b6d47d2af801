#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonavex::companion {

/// Holds a signal within full scale: instant attack, 50 ms release, one gain for all channels. It
/// changes nothing until a peak passes full scale.
class PeakLimiter {
public:
    PeakLimiter() = default;
    explicit PeakLimiter(uint32_t rate);

    /// The samples must be finite.
    void Apply(std::span<float> interleaved, std::size_t channels);

private:
    double m_releasePerFrame = 1.0;
    double m_gain = 1.0;
};

}  // namespace sonavex::companion
