#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/complex_fft.h"
#include "effects/restoration/de_hiss/imdct_fft_plan.h"

// Transforms between N samples and N / 2 coefficients, each through an FFT of N / 4 points, with
// the kernel cos(2 pi / N (n + 1/2 + N/4)(k + 1/2)). Neither applies a window.

namespace sonavex::dehiss {

/// Twice the plain sum. N is a power of two, at least 8.
class Mdct {
public:
    explicit Mdct(std::size_t frameLength);

    void Forward(std::span<const float> frame, std::span<float> coefficients);

private:
    ComplexFft m_fft;
    std::vector<Complex> m_twiddles;
    std::vector<float> m_re;
    std::vector<float> m_im;
};

/// The plain sum times 2 / N, which undoes Mdct when the windows' squares add up to 1.
class FastImdct {
public:
    /// `bins` is a multiple of 4.
    explicit FastImdct(std::size_t bins);

    void Process(std::span<const float> coefficients, std::span<float> frame);

private:
    ImdctFftPlan m_plan;
    std::vector<Complex> m_twiddles;
    std::vector<Complex> m_work;
};

}  // namespace sonavex::dehiss
