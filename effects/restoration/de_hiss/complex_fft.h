#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::dehiss {

/// Radix-2 DFT with a negative exponent, in place on separate real and imaginary arrays.
class ComplexFft {
public:
    /// For 2^order points.
    explicit ComplexFft(int order);

    /// Unscaled.
    void Forward(std::span<float> re, std::span<float> im) const;
    /// Divided by the number of points.
    void ForwardScaled(std::span<float> re, std::span<float> im) const;
    /// Replaces real samples by the real parts of the lower half of their bins, followed by the
    /// imaginary parts.
    void ForwardReal(std::span<float> samples);

private:
    void BitReverse(std::span<float> values) const;

    struct Swap {
        uint32_t first;
        uint32_t second;
    };

    std::vector<Swap> m_swaps;
    // The stage that joins transforms of L points has its L twiddles from index L on.
    std::vector<float> m_cosines;
    std::vector<float> m_sines;
    std::vector<float> m_scratch;
};

}  // namespace sonavex::dehiss
