#include "platform/numeric/chirp_dft.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "platform/numeric/real_transform.h"
#include "platform/numeric/simd.h"

namespace sonavex::numeric {
namespace {

template <typename T>
struct ComplexFftw;

template <>
struct ComplexFftw<float> {
    using Plan = fftwf_plan_s;
    using Complex = fftwf_complex;
    static constexpr auto PlanDft = fftwf_plan_dft_1d;
    static constexpr auto Execute = fftwf_execute_dft;
    static constexpr auto Destroy = fftwf_destroy_plan;
};

template <>
struct ComplexFftw<double> {
    using Plan = fftw_plan_s;
    using Complex = fftw_complex;
    static constexpr auto PlanDft = fftw_plan_dft_1d;
    static constexpr auto Execute = fftw_execute_dft;
    static constexpr auto Destroy = fftw_destroy_plan;
};

/// An in-place complex transform of one length in each direction, unscaled.
template <typename T>
class InPlacePlans {
public:
    explicit InPlacePlans(std::size_t length) {
        if (length == 0 || length > INT_MAX) throw std::runtime_error("chirp transform length");
        InitialiseTransforms();
        AlignedVector<T> values(2 * length);
        const int n = static_cast<int>(length);
        m_forward.reset(Api::PlanDft(n, Pairs(values.data()), Pairs(values.data()), FFTW_FORWARD,
                                     FFTW_ESTIMATE));
        m_backward.reset(Api::PlanDft(n, Pairs(values.data()), Pairs(values.data()), FFTW_BACKWARD,
                                      FFTW_ESTIMATE));
        if (!m_forward || !m_backward) throw std::runtime_error("chirp transform plan");
    }

    void Forward(T* values) const { Api::Execute(m_forward.get(), Pairs(values), Pairs(values)); }
    void Backward(T* values) const { Api::Execute(m_backward.get(), Pairs(values), Pairs(values)); }

private:
    using Api = ComplexFftw<T>;
    using Plan = std::unique_ptr<typename Api::Plan, void (*)(typename Api::Plan*)>;

    static auto* Pairs(T* values) { return reinterpret_cast<typename Api::Complex*>(values); }

    Plan m_forward{nullptr, Api::Destroy};
    Plan m_backward{nullptr, Api::Destroy};
};

/// The smallest 2^a or 3 2^a that is at least `length`: FFTW's fastest lengths. Higher powers of
/// three cost more than the extra length they save.
std::size_t SmoothLengthAtLeast(std::size_t length) {
    std::size_t power = 1;
    while (power < length) power *= 2;
    return power / 4 * 3 >= length ? power / 4 * 3 : power;
}

/// out[i] = a[i] b[i] over `count` complex pairs; `out` may be `a`.
template <typename T>
inline void MultiplyPairsInto(const T* a, const T* b, T* out, std::size_t count) {
    SONAVEX_INDEPENDENT_ITERATIONS
    for (std::size_t i = 0; i < count; ++i) {
        const T ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        out[2 * i] = ar * br - ai * bi;
        out[2 * i + 1] = ar * bi + ai * br;
    }
}

SONAVEX_HOT_LOOP void MultiplyPairs(const float* a, const float* b, float* out, std::size_t count) {
    MultiplyPairsInto(a, b, out, count);
}

SONAVEX_HOT_LOOP void MultiplyPairs(const double* a, const double* b, double* out,
                                    std::size_t count) {
    MultiplyPairsInto(a, b, out, count);
}

std::size_t LargestPrimeFactor(std::size_t length) {
    std::size_t largest = 1;
    for (std::size_t factor = 2; factor * factor <= length; ++factor) {
        while (length % factor == 0) {
            largest = factor;
            length /= factor;
        }
    }
    return std::max(largest, length);
}

// Costs per point counted in instructions: FFTW's estimated plan for a real length N with largest
// prime factor p takes about N (60 + 2.5 p), as its general solvers cost O(p) a point; the chirp
// takes about 120 a point of its convolution length L, for all its stages in both directions.
// The constants are those figures divided by 2.5.
constexpr std::size_t kChirpCostPerPoint = 48;
constexpr std::size_t kFftwCostPerPoint = 24;
constexpr std::size_t kShortestChirpLength = 128;  // below it, fixed costs blur the estimates

}  // namespace

bool PrefersChirpTransform(std::size_t length) {
    if (length < kShortestChirpLength) return false;
    const std::size_t complexLength = length % 2 == 0 ? length / 2 : length;
    const std::size_t convolutionLength = SmoothLengthAtLeast(2 * complexLength - 1);
    return kChirpCostPerPoint * convolutionLength <
           length * (kFftwCostPerPoint + LargestPrimeFactor(length));
}

template <typename T>
class ChirpDft<T>::ConvolutionPlans : public InPlacePlans<T> {
    using InPlacePlans<T>::InPlacePlans;
};

template <typename T>
ChirpDft<T>::ChirpDft(std::size_t length)
    : m_length(length),
      m_convolutionLength(SmoothLengthAtLeast(2 * length - 1)),
      m_plans(std::make_unique<const ConvolutionPlans>(m_convolutionLength)) {
    // The chirp is made in double from n^2 reduced modulo 2M, so its phase stays exact for long
    // transforms; the filters are transformed in double too, and only then rounded to T. The
    // inverse direction uses the conjugate chirp throughout.
    const std::size_t period = 2 * length;
    std::vector<double> chirp(period);
    for (std::size_t n = 0; n < length; ++n) {
        const auto square = static_cast<std::uint64_t>(n) * n % period;
        const double phase =
            std::numbers::pi * static_cast<double>(square) / static_cast<double>(length);
        chirp[2 * n] = std::cos(phase);
        chirp[2 * n + 1] = -std::sin(phase);
    }
    const std::size_t size = m_convolutionLength;
    const InPlacePlans<double> plans(size);
    const auto round = [](double value) { return static_cast<T>(value); };
    for (const bool inverse : {false, true}) {
        const double sign = inverse ? -1.0 : 1.0;
        AlignedVector<double> filter(2 * size, 0.0);
        for (std::size_t n = 0; n < length; ++n) {
            for (const std::size_t at : {n, (size - n) % size}) {
                filter[2 * at] = chirp[2 * n];
                filter[2 * at + 1] = -sign * chirp[2 * n + 1];
            }
        }
        plans.Forward(filter.data());
        const double scale = 1.0 / static_cast<double>(size);
        Direction& direction = inverse ? m_inverse : m_forward;
        direction.filter.resize(2 * size);
        std::ranges::transform(filter, direction.filter.begin(),
                               [&](double value) { return round(value * scale); });
        direction.chirp.resize(2 * length);
        for (std::size_t n = 0; n < length; ++n) {
            direction.chirp[2 * n] = round(chirp[2 * n]);
            direction.chirp[2 * n + 1] = round(sign * chirp[2 * n + 1]);
        }
    }
}

template <typename T>
ChirpDft<T>::~ChirpDft() = default;

template <typename T>
void ChirpDft<T>::Run(const T* input, T* output, T* work, const Direction& direction) const {
    MultiplyPairs(input, direction.chirp.data(), work, m_length);
    std::fill(work + 2 * m_length, work + 2 * m_convolutionLength, T{0});
    m_plans->Forward(work);
    MultiplyPairs(work, direction.filter.data(), work, m_convolutionLength);
    m_plans->Backward(work);
    MultiplyPairs(work, direction.chirp.data(), output, m_length);
}

template class ChirpDft<float>;
template class ChirpDft<double>;

}  // namespace sonavex::numeric
