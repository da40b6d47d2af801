/*
 * Splits a signal into equal bands and rebuilds it, both with the same matrix of windowed cosines,
 * computed once in the constructor. m_block carries half a block from step to step and from call
 * to call, so an object serves one signal, fed in order.
 */
#include "effects/restoration/noise_reduction/mdct_bank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/kaiser.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::nr {

std::vector<float> KbdWindow(std::size_t bands) {
    constexpr double kAlpha = 7.0;
    std::vector<double> sums(bands + 1);
    double sum = 0.0;
    for (std::size_t j = 0; j <= bands; ++j) {
        const double x = 2.0 * static_cast<double>(j) / static_cast<double>(bands) - 1.0;
        sums[j] = sum += BesselI0(std::numbers::pi * kAlpha * std::sqrt(1.0 - x * x));
    }
    std::vector<float> window(2 * bands);
    // The running sums are symmetric, so the squares of points j and j + bands add up to 1, which
    // overlapping blocks need to rebuild the signal.
    for (std::size_t j = 0; j < bands; ++j)
        window[j] = window[2 * bands - 1 - j] = static_cast<float>(std::sqrt(sums[j] / sum));
    return window;
}

MDCTKernel::MDCTKernel(std::size_t bands, bool inverted) : m_bands(bands), m_block(2 * bands) {
    const std::vector<float> window = KbdWindow(bands);
    const auto m = static_cast<double>(bands);
    for (std::size_t band = 0; band < bands; ++band) {
        // With 4 inverted bands, row 0 gets the cosine of k = 3.
        const auto k = static_cast<double>(inverted ? bands - 1 - band : band);
        for (std::size_t j = 0; j < window.size(); ++j) {
            const double phase =
                std::numbers::pi / m * (static_cast<double>(j) + 0.5 + m / 2) * (k + 0.5);
            m_bases.push_back(static_cast<float>(std::sqrt(2.0 / m) * window[j] * std::cos(phase)));
        }
    }
}

// With 4 bands, 512 samples make 128 steps, and step 3 of band 1 lands at 128 + 3 = 131.
void MDCTAnalysis::Transform(std::span<const float> in, std::span<float> subbands) {
    const std::size_t steps = in.size() / m_bands;
    const std::span<float> newest = std::span(m_block).last(m_bands);
    for (std::size_t step = 0; step < steps; ++step) {
        std::ranges::copy(newest, m_block.begin());
        std::ranges::copy(in.subspan(step * m_bands, m_bands), newest.begin());
        for (std::size_t band = 0; band < m_bands; ++band)
            subbands[band * steps + step] = numeric::Dot(Basis(band), m_block);
    }
}

void MDCTSynthesis::Transform(std::span<const float> subbands, std::span<float> out) {
    const std::size_t steps = out.size() / m_bands;
    const std::span<float> tail = std::span(m_block).last(m_bands);
    for (std::size_t step = 0; step < steps; ++step) {
        // The tail still lacks the next block's share, so it moves to the front and is completed
        // there before being output.
        std::ranges::copy(tail, m_block.begin());
        std::ranges::fill(tail, 0.0f);
        for (std::size_t band = 0; band < m_bands; ++band)
            numeric::AddScaled(Basis(band), subbands[band * steps + step], m_block);
        std::copy_n(m_block.begin(), m_bands, out.subspan(step * m_bands).begin());
    }
}

}  // namespace sonavex::nr
