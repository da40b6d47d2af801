/*
 * Computes both transforms by packing the real input into N / 4 complex values, rotating them,
 * running a complex FFT and rotating again with the same twiddles. The inverse returns a
 * time-aliased frame, and only windowing and overlapping successive frames cancels the aliasing.
 * Both classes reuse member buffers, so one object must not serve two threads at once.
 */
#include "effects/restoration/de_hiss/mdct.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace sonavex::dehiss {
namespace {

std::vector<Complex> Twiddles(std::size_t frameLength, double magnitude) {
    std::vector<Complex> twiddles(frameLength / 4);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(frameLength);
    for (std::size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = Complex::Polar(magnitude, step * (static_cast<double>(k) + 0.125));
    return twiddles;
}

}  // namespace

Mdct::Mdct(std::size_t frameLength)
    : m_fft(std::countr_zero(frameLength) - 2),
      m_twiddles(Twiddles(frameLength, 1.0)),
      m_re(frameLength / 4),
      m_im(frameLength / 4) {}

void Mdct::Forward(std::span<const float> frame, std::span<float> coefficients) {
    const std::span<const float> x = frame;
    const std::size_t q = m_twiddles.size();
    const auto fold = [this](std::size_t k, float re, float im) {
        const Complex z = RotateComplex({re, im}, m_twiddles[k]);
        m_re[k] = z.re;
        m_im[k] = z.im;
    };
    for (std::size_t k = 0; k < q / 2; ++k)
        fold(k, x[3 * q + 2 * k] + x[3 * q - 1 - 2 * k], x[q + 2 * k] - x[q - 1 - 2 * k]);
    // From here the first loop's indices would leave the frame. Moving a sample by N flips the
    // kernel's sign, so x[3q + 2k] becomes -x[2k - q].
    for (std::size_t k = q / 2; k < q; ++k)
        fold(k, x[3 * q - 1 - 2 * k] - x[2 * k - q], x[5 * q - 1 - 2 * k] + x[q + 2 * k]);

    m_fft.Forward(m_re, m_im);

    for (std::size_t k = 0; k < q; ++k) {
        const Complex z = RotateComplex({m_re[k], m_im[k]}, m_twiddles[k]);
        // Each point yields an even coefficient counted from the front and an odd one from the
        // back.
        coefficients[2 * k] = -2.0f * z.re;
        coefficients[2 * q - 1 - 2 * k] = 2.0f * z.im;
    }
}

FastImdct::FastImdct(std::size_t bins)
    : m_plan(bins / 2),
      m_twiddles(Twiddles(2 * bins, std::sqrt(1.0 / static_cast<double>(bins)))),
      m_work(bins / 2) {}

void FastImdct::Process(std::span<const float> coefficients, std::span<float> frame) {
    const std::size_t q = m_work.size();
    const std::span<Complex> z = m_work;
    for (std::size_t k = 0; k < q; ++k)
        z[k] = Complex{coefficients[2 * q - 1 - 2 * k], coefficients[2 * k]} * m_twiddles[k];
    m_plan.Backward(z);
    for (std::size_t k = 0; k < q; ++k) z[k] = z[k] * m_twiddles[k];

    // Each real and imaginary part is written twice. The first half of the frame is odd about its
    // middle and the second half even, which is the aliasing. The two halves of z need an even q.
    const std::size_t half = q / 2;
    for (std::size_t k = 0; k < half; ++k) {
        const Complex first = z[k], last = z[q - 1 - k];
        const Complex above = z[half + k], below = z[half - 1 - k];
        frame[2 * k] = above.im;
        frame[2 * k + 1] = -below.re;
        frame[q + 2 * k] = first.re;
        frame[q + 2 * k + 1] = -last.im;
        frame[2 * q + 2 * k] = above.re;
        frame[2 * q + 2 * k + 1] = -below.im;
        frame[3 * q + 2 * k] = -first.im;
        frame[3 * q + 2 * k + 1] = last.re;
    }
}

}  // namespace sonavex::dehiss
