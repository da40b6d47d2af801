#include "effects/restoration/de_hiss/complex_fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/fft/bit_reverse.h"
#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {
namespace {

/// Joins neighbouring transforms of `length` points.
[[gnu::always_inline]] inline void Stage(float* re, float* im, std::size_t points,
                                         const float* cosines, const float* sines,
                                         std::size_t length) {
    for (std::size_t group = 0; group < points; group += 2 * length) {
        SONAVEX_INDEPENDENT_ITERATIONS
        for (std::size_t j = 0; j < length; ++j) {
            const std::size_t low = group + j;
            const std::size_t high = low + length;
            const float tRe = re[high] * cosines[length + j] - im[high] * sines[length + j];
            const float tIm = re[high] * sines[length + j] + im[high] * cosines[length + j];
            re[high] = re[low] - tRe;
            im[high] = im[low] - tIm;
            re[low] += tRe;
            im[low] += tIm;
        }
    }
}

SONAVEX_HOT_LOOP void Stages(float* __restrict re, float* __restrict im, std::size_t points,
                             const float* __restrict cosines, const float* __restrict sines) {
    // With their lengths as constants, the short stages are vectorised across their groups.
    if (points > 1) Stage(re, im, points, cosines, sines, 1);
    if (points > 2) Stage(re, im, points, cosines, sines, 2);
    if (points > 4) Stage(re, im, points, cosines, sines, 4);
    for (std::size_t length = 8; length < points; length *= 2)
        Stage(re, im, points, cosines, sines, length);
}

}  // namespace

ComplexFft::ComplexFft(int order)
    : m_cosines(std::size_t{1} << order), m_sines(m_cosines.size()), m_scratch(m_cosines.size()) {
    const std::size_t points = m_cosines.size();
    for (uint32_t i = 0; i < points; ++i) {
        const auto reversed = static_cast<uint32_t>(ReverseBits(i, order));
        if (reversed > i) m_swaps.push_back({i, reversed});
    }
    for (std::size_t length = 1; length < points; length *= 2) {
        for (std::size_t j = 0; j < length; ++j) {
            const double angle =
                std::numbers::pi * static_cast<double>(j) / static_cast<double>(length);
            m_cosines[length + j] = static_cast<float>(std::cos(angle));
            m_sines[length + j] = static_cast<float>(-std::sin(angle));
        }
    }
}

void ComplexFft::BitReverse(std::span<float> values) const {
    for (const Swap& swap : m_swaps) std::swap(values[swap.first], values[swap.second]);
}

void ComplexFft::Forward(std::span<float> re, std::span<float> im) const {
    BitReverse(re);
    BitReverse(im);
    Stages(re.data(), im.data(), m_cosines.size(), m_cosines.data(), m_sines.data());
}

void ComplexFft::ForwardScaled(std::span<float> re, std::span<float> im) const {
    Forward(re, im);
    for (const std::span<float> part : {re, im})
        numeric::Scale(part, 1.0f / static_cast<float>(part.size()), part);
}

void ComplexFft::ForwardReal(std::span<float> samples) {
    std::ranges::fill(m_scratch, 0.0f);
    Forward(samples, m_scratch);
    const std::size_t half = samples.size() / 2;
    std::copy_n(m_scratch.begin(), half, samples.last(half).begin());
}

}  // namespace sonavex::dehiss
