#pragma once

#include <span>
#include <vector>

#include "platform/numeric/real_transform.h"

namespace sonavex::numeric {

/// A FIR filter without latency or state of its own: the caller keeps the delay line. Long blocks
/// are convolved by FFT. Filtering allocates nothing.
class FirFilter {
public:
    /// Needs at least one tap.
    explicit FirFilter(std::span<const float> taps);

    std::size_t TapCount() const { return m_reversedTaps.size(); }

    /// `history` holds the TapCount() - 1 samples before `in`, oldest first. `out` may be `in`.
    void Filter(std::span<const float> history, std::span<const float> in, std::span<float> out);

private:
    void ConvolveWindow(std::span<float> out);

    std::vector<float> m_reversedTaps;
    RealTransform<float> m_transform;
    AlignedVector<float> m_response;
    AlignedVector<float> m_window;  // the delay line, then one chunk of input
    AlignedVector<float> m_work;
};

}  // namespace sonavex::numeric
