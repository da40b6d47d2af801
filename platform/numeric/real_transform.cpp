#include "platform/numeric/real_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <type_traits>

#include "platform/numeric/chirp_dft.h"
#include "platform/numeric/vector_math.h"
#include "platform/system/module.h"

namespace sonavex::numeric {
namespace {

template <typename T>
struct Fftw;

template <>
struct Fftw<float> {
    using Plan = fftwf_plan_s;
    using Complex = fftwf_complex;
    static constexpr auto PlanForward = fftwf_plan_dft_r2c_1d;
    static constexpr auto PlanInverse = fftwf_plan_dft_c2r_1d;
    static constexpr auto Forward = fftwf_execute_dft_r2c;
    static constexpr auto Inverse = fftwf_execute_dft_c2r;
    static constexpr auto Destroy = fftwf_destroy_plan;
    static constexpr const char* kSetUpFailure = "ippsDFTInitAlloc_R_32f() fail";
};

template <>
struct Fftw<double> {
    using Plan = fftw_plan_s;
    using Complex = fftw_complex;
    static constexpr auto PlanForward = fftw_plan_dft_r2c_1d;
    static constexpr auto PlanInverse = fftw_plan_dft_c2r_1d;
    static constexpr auto Forward = fftw_execute_dft_r2c;
    static constexpr auto Inverse = fftw_execute_dft_c2r;
    static constexpr auto Destroy = fftw_destroy_plan;
    static constexpr const char* kSetUpFailure = "ippsDFTInitAlloc_R_64f() fail";
};

/// Whether a plan made for our aligned arrays may run on this one.
bool SuitsPlan(const void* array) {
    return reinterpret_cast<uintptr_t>(array) % 16 == 0;
}

}  // namespace

void InitialiseTransforms() {
    [[maybe_unused]] static const bool initialised = [] {
        for (const auto makeThreadSafe :
             {fftwf_make_planner_thread_safe, fftw_make_planner_thread_safe}) {
            // The planner and its lock belong to the process, and other users of FFTW call through
            // the hooks installed here, so the library must outlive this module.
            PinModuleContaining(reinterpret_cast<const void*>(makeThreadSafe));
            makeThreadSafe();
        }
        return true;
    }();
}

/// A real DFT by a chirp transform, for lengths whose large prime factors slow FFTW's plans.
/// An even length N = 2M runs as one complex transform of M points packed from the samples
/// (even samples real, odd ones imaginary), split into the two halves' spectra afterwards; an
/// odd length runs as a complex transform of N points.
template <typename T>
class ChirpRealDft {
public:
    explicit ChirpRealDft(std::size_t length)
        : m_length(length), m_complex(length % 2 == 0 ? length / 2 : length) {
        if (length % 2 != 0) return;
        const std::size_t half = length / 2;
        m_twiddles.resize(2 * (half / 2 + 1));
        for (std::size_t k = 0; k <= half / 2; ++k) {
            const double phase =
                2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length);
            m_twiddles[2 * k] = static_cast<T>(std::cos(phase));
            m_twiddles[2 * k + 1] = static_cast<T>(-std::sin(phase));
        }
    }

    /// The chirp's own work area comes first, where it keeps the alignment of the whole.
    std::size_t WorkSize() const {
        return m_complex.WorkSize() + (m_length % 2 == 0 ? 0 : 2 * m_length);
    }

    void Forward(const T* samples, T* spectrum, T* work) const {
        if (m_length % 2 != 0) return ForwardOdd(samples, spectrum, work);
        const std::size_t half = m_length / 2;
        m_complex.Forward(samples, spectrum, work);
        // X[k] = E[k] + t^k O[k], with E and O the spectra of the even and odd samples, and
        // X[M - k] = conj(E[k] - t^k O[k]).
        const T re0 = spectrum[0], im0 = spectrum[1];
        spectrum[0] = re0 + im0;
        spectrum[1] = 0;
        spectrum[2 * half] = re0 - im0;
        spectrum[2 * half + 1] = 0;
        for (std::size_t k = 1; 2 * k <= half; ++k) {
            T* const low = spectrum + 2 * k;
            T* const high = spectrum + 2 * (half - k);
            const T evenRe = T{0.5} * (low[0] + high[0]), evenIm = T{0.5} * (low[1] - high[1]);
            const T oddRe = T{0.5} * (low[1] + high[1]), oddIm = T{0.5} * (high[0] - low[0]);
            const T tr = m_twiddles[2 * k], ti = m_twiddles[2 * k + 1];
            const T turnedRe = tr * oddRe - ti * oddIm, turnedIm = tr * oddIm + ti * oddRe;
            high[0] = evenRe - turnedRe;
            high[1] = turnedIm - evenIm;
            low[0] = evenRe + turnedRe;
            low[1] = evenIm + turnedIm;
        }
    }

    /// Destroys `spectrum`. Unscaled: gives N times the samples.
    void Inverse(T* spectrum, T* samples, T* work) const {
        if (m_length % 2 != 0) return InverseOdd(spectrum, samples, work);
        const std::size_t half = m_length / 2;
        // Z[k] = E[k] + i O[k], with E[k] = X[k] + conj(X[M - k]) and
        // O[k] = (X[k] - conj(X[M - k])) conj(t^k); Z[M - k] = conj(E[k]) + i conj(O[k]).
        const T first = spectrum[0], last = spectrum[2 * half];
        spectrum[0] = first + last;
        spectrum[1] = first - last;
        for (std::size_t k = 1; 2 * k <= half; ++k) {
            T* const low = spectrum + 2 * k;
            T* const high = spectrum + 2 * (half - k);
            const T evenRe = low[0] + high[0], evenIm = low[1] - high[1];
            const T diffRe = low[0] - high[0], diffIm = low[1] + high[1];
            const T tr = m_twiddles[2 * k], ti = -m_twiddles[2 * k + 1];
            const T oddRe = diffRe * tr - diffIm * ti, oddIm = diffRe * ti + diffIm * tr;
            high[0] = evenRe + oddIm;
            high[1] = oddRe - evenIm;
            low[0] = evenRe - oddIm;
            low[1] = evenIm + oddRe;
        }
        m_complex.Inverse(spectrum, samples, work);
    }

private:
    void ForwardOdd(const T* samples, T* spectrum, T* work) const {
        T* const values = work + m_complex.WorkSize();
        for (std::size_t n = 0; n < m_length; ++n) {
            values[2 * n] = samples[n];
            values[2 * n + 1] = 0;
        }
        m_complex.Forward(values, values, work);
        std::copy_n(values, m_length + 1, spectrum);
        spectrum[1] = 0;
    }

    void InverseOdd(T* spectrum, T* samples, T* work) const {
        T* const values = work + m_complex.WorkSize();
        values[0] = spectrum[0];
        values[1] = 0;
        for (std::size_t k = 1; 2 * k < m_length; ++k) {
            values[2 * k] = values[2 * (m_length - k)] = spectrum[2 * k];
            values[2 * k + 1] = spectrum[2 * k + 1];
            values[2 * (m_length - k) + 1] = -spectrum[2 * k + 1];
        }
        m_complex.Inverse(values, values, work);
        for (std::size_t n = 0; n < m_length; ++n) samples[n] = values[2 * n];
    }

    std::size_t m_length;
    ChirpDft<T> m_complex;
    AlignedVector<T> m_twiddles;  // e^(-2 pi i k / N), k = 0..M/2
};

template <typename T>
class RealTransform<T>::Plans {
public:
    explicit Plans(std::size_t length) {
        if (length == 0 || length > INT_MAX) throw std::runtime_error(Api::kSetUpFailure);
        InitialiseTransforms();
        if (PrefersChirpTransform(length)) {
            m_chirp = std::make_unique<const ChirpRealDft<T>>(length);
            return;
        }
        // Estimated plans are the same on every run, and so are their results.
        AlignedVector<T> samples(length);
        AlignedVector<T> spectrum(length + 2);
        const int n = static_cast<int>(length);
        m_forward.reset(Api::PlanForward(n, samples.data(), Pairs(spectrum.data()), FFTW_ESTIMATE));
        m_inverse.reset(Api::PlanInverse(n, Pairs(spectrum.data()), samples.data(), FFTW_ESTIMATE));
        if (!m_forward || !m_inverse) throw std::runtime_error(Api::kSetUpFailure);
    }

    /// What each user of the plans keeps for itself.
    std::size_t WorkSize() const { return m_chirp ? m_chirp->WorkSize() : 0; }

    void Forward(const T* samples, T* spectrum, T* work) const {
        if (m_chirp) return m_chirp->Forward(samples, spectrum, work);
        Api::Forward(m_forward.get(), const_cast<T*>(samples), Pairs(spectrum));
    }

    /// Destroys `spectrum`.
    void Inverse(T* spectrum, T* samples, T* work) const {
        if (m_chirp) return m_chirp->Inverse(spectrum, samples, work);
        Api::Inverse(m_inverse.get(), Pairs(spectrum), samples);
    }

private:
    using Api = Fftw<T>;
    using Plan = std::unique_ptr<typename Api::Plan, void (*)(typename Api::Plan*)>;

    static auto* Pairs(T* values) { return reinterpret_cast<typename Api::Complex*>(values); }

    Plan m_forward{nullptr, Api::Destroy};
    Plan m_inverse{nullptr, Api::Destroy};
    std::unique_ptr<const ChirpRealDft<T>> m_chirp;
};

template <typename T>
RealTransform<T>::RealTransform(std::size_t length, InverseScaling scaling)
    : m_plans(std::make_shared<const Plans>(length)),
      m_inverseScale(scaling == InverseScaling::kNone ? T{1} : T{1} / static_cast<T>(length)),
      m_samples(length),
      m_spectrum(2 * Bins()),
      m_work(m_plans->WorkSize()) {}

template <typename T>
void RealTransform<T>::Forward(std::span<const T> samples, std::span<T> ccs) {
    const T* source = samples.first(Length()).data();
    T* const destination = ccs.first(m_spectrum.size()).data();
    const bool overlap =
        source < destination + m_spectrum.size() && destination < source + Length();
    if (overlap || !SuitsPlan(source)) {
        std::copy_n(source, Length(), m_samples.data());
        source = m_samples.data();
    }
    if (SuitsPlan(destination)) return m_plans->Forward(source, destination, m_work.data());
    m_plans->Forward(source, m_spectrum.data(), m_work.data());
    std::ranges::copy(m_spectrum, destination);
}

template <typename T>
void RealTransform<T>::Inverse(std::span<const T> ccs, std::span<T> samples) {
    // The scaling rides on the copy that protects the caller's spectrum.
    if constexpr (std::is_same_v<T, float>) {
        Scale(ccs, m_inverseScale, m_spectrum);
    } else {
        std::ranges::transform(ccs.first(m_spectrum.size()), m_spectrum.begin(),
                               [scale = m_inverseScale](T value) { return value * scale; });
    }
    T* const destination = samples.first(Length()).data();
    if (SuitsPlan(destination))
        return m_plans->Inverse(m_spectrum.data(), destination, m_work.data());
    m_plans->Inverse(m_spectrum.data(), m_samples.data(), m_work.data());
    std::ranges::copy(m_samples, destination);
}

template <typename T>
void RealTransform<T>::ForwardPacked(std::span<const T> samples, std::span<T> pack) {
    Forward(samples, m_spectrum);
    pack[0] = m_spectrum[0];
    std::copy_n(m_spectrum.begin() + 2, Length() - 1, pack.begin() + 1);
}

template <typename T>
void RealTransform<T>::InversePacked(std::span<const T> pack, std::span<T> samples) {
    m_spectrum[0] = pack[0];
    std::copy_n(pack.begin() + 1, Length() - 1, m_spectrum.begin() + 2);
    Inverse(m_spectrum, samples);
}

template class RealTransform<float>;
template class RealTransform<double>;

}  // namespace sonavex::numeric
