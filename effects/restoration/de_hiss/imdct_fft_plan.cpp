#include "effects/restoration/de_hiss/imdct_fft_plan.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "platform/numeric/simd.h"

namespace sonavex::dehiss {
namespace {

template <std::size_t kRadix>
using Points = std::array<Complex, kRadix>;

Points<2> Butterfly(const Points<2>& x) {
    return {x[0] + x[1], x[0] - x[1]};
}

Points<3> Butterfly(const Points<3>& x) {
    constexpr float kSin120 = 0.8660254f;
    const Complex sum = x[1] + x[2];
    const Complex even = x[0] - 0.5f * sum;
    const Complex odd = TimesI(kSin120 * (x[1] - x[2]));
    return {x[0] + sum, even + odd, even - odd};
}

Points<4> Butterfly(const Points<4>& x) {
    const Complex evenSum = x[0] + x[2], evenDifference = x[0] - x[2];
    const Complex oddSum = x[1] + x[3], oddDifference = TimesI(x[1] - x[3]);
    return {evenSum + oddSum, evenDifference + oddDifference, evenSum - oddSum,
            evenDifference - oddDifference};
}

Points<5> Butterfly(const Points<5>& x) {
    constexpr float kCos72 = 0.309017f, kSin72 = 0.9510565f;
    constexpr float kCos144 = -0.809017f, kSin144 = 0.5877853f;
    const Complex outerSum = x[1] + x[4], outerDifference = x[1] - x[4];
    const Complex innerSum = x[2] + x[3], innerDifference = x[2] - x[3];
    const Complex even1 = x[0] + kCos72 * outerSum + kCos144 * innerSum;
    const Complex even2 = x[0] + kCos144 * outerSum + kCos72 * innerSum;
    const Complex odd1 = TimesI(kSin72 * outerDifference + kSin144 * innerDifference);
    const Complex odd2 = TimesI(kSin144 * outerDifference - kSin72 * innerDifference);
    return {x[0] + outerSum + innerSum, even1 + odd1, even2 + odd2, even2 - odd2, even1 - odd1};
}

/// Splits each of `transforms` sequences into kRadix of `length` points.
template <std::size_t kRadix>
void Pass(std::size_t length, std::size_t transforms, const Complex* __restrict in,
          Complex* __restrict out, const Complex* __restrict twiddles) {
    for (std::size_t k = 0; k < transforms; ++k) {
        SONAVEX_INDEPENDENT_ITERATIONS
        for (std::size_t i = 0; i < length; ++i) {
            Points<kRadix> x;
            for (std::size_t j = 0; j < kRadix; ++j) x[j] = in[(k * kRadix + j) * length + i];
            const Points<kRadix> y = Butterfly(x);
            out[k * length + i] = y[0];
            for (std::size_t j = 1; j < kRadix; ++j)
                out[(j * transforms + k) * length + i] = y[j] * twiddles[(j - 1) * length + i];
        }
    }
}

constexpr std::array kPassesFromRadix2{Pass<2>, Pass<3>, Pass<4>, Pass<5>};

std::vector<std::size_t> Factorise(std::size_t points) {
    std::vector<std::size_t> factors;
    for (const std::size_t radix : {3, 4, 2, 5}) {
        for (; points > 1 && points % radix == 0; points /= radix)
            factors.insert(radix == 2 ? factors.begin() : factors.end(), radix);
    }
    if (points != 1) throw std::invalid_argument("FFT length is no product of 2, 3 and 5");
    return factors;
}

}  // namespace

ImdctFftPlan::ImdctFftPlan(std::size_t points) : m_factors(Factorise(points)), m_scratch(points) {
    for (const std::size_t radix : m_factors) {
        const double step = 2.0 * std::numbers::pi / static_cast<double>(points);
        points /= radix;
        for (std::size_t j = 1; j < radix; ++j) {
            for (std::size_t i = 0; i < points; ++i)
                m_twiddles.push_back(Complex::Polar(1.0, step * static_cast<double>(i * j)));
        }
    }
}

void ImdctFftPlan::Backward(std::span<Complex> data) {
    Complex* from = data.data();
    Complex* to = m_scratch.data();
    const Complex* twiddles = m_twiddles.data();
    std::size_t transforms = 1;
    for (const std::size_t radix : m_factors) {
        const std::size_t length = data.size() / (transforms * radix);
        kPassesFromRadix2[radix - 2](length, transforms, from, to, twiddles);
        std::swap(from, to);
        twiddles += (radix - 1) * length;
        transforms *= radix;
    }
    if (from != data.data()) std::ranges::copy(m_scratch, data.begin());
}

}  // namespace sonavex::dehiss
