/*
 * Sets which sizes `Fft` accepts and does the two steps on frames and spectra that need more than
 * a call to the plan.
 */
#include "dsp/fft/transform.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

// Runs before the base is built, so a refused size throws before any plan or spectrum is
// allocated.
std::size_t CheckedFftSize(std::size_t size) {
    if (!std::has_single_bit(size) || size < 512 || size > 8192) {
        throw std::runtime_error("ippsFFTInitAlloc_R_32f() fail");
    }
    return size;
}

}  // namespace

void Transform::Magnitude(std::span<float> magnitudes) const {
    numeric::Magnitude(m_spectrum, magnitudes.first(Bins()));
}

// The spans must not overlap, as the first copy would overwrite samples that the second still
// reads. At size 512, source[256] lands at destination[0].
void Transform::SwapHalves(std::span<const float> source, std::span<float> destination) const {
    const std::size_t half = Size() / 2;
    std::ranges::copy(source.first(half), destination.subspan(half).begin());
    std::ranges::copy(source.subspan(half, half), destination.begin());
}

Fft::Fft(std::size_t size) : Transform(CheckedFftSize(size)) {}

}  // namespace sonavex
