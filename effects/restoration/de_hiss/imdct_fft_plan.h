#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/complex.h"

namespace sonavex::dehiss {

/// Unscaled DFT with a positive exponent, in Stockham's self-sorting passes of radix 2, 3, 4 and 5.
class ImdctFftPlan {
public:
    /// Throws std::invalid_argument for 0 points, or for a prime factor above 5.
    explicit ImdctFftPlan(std::size_t points);

    /// In the order of their passes.
    std::span<const std::size_t> Factors() const { return m_factors; }
    void Backward(std::span<Complex> data);

private:
    std::vector<std::size_t> m_factors;
    std::vector<Complex> m_twiddles;  // pass after pass
    std::vector<Complex> m_scratch;
};

}  // namespace sonavex::dehiss
