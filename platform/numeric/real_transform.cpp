#include "platform/numeric/real_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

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

template <typename T>
class RealTransform<T>::Plans {
public:
    explicit Plans(std::size_t length) {
        if (length == 0 || length > INT_MAX) throw std::runtime_error(Api::kSetUpFailure);
        InitialiseTransforms();
        // Estimated plans are the same on every run, and so are their results.
        AlignedVector<T> samples(length);
        AlignedVector<T> spectrum(length + 2);
        const int n = static_cast<int>(length);
        m_forward.reset(Api::PlanForward(n, samples.data(), Pairs(spectrum.data()), FFTW_ESTIMATE));
        m_inverse.reset(Api::PlanInverse(n, Pairs(spectrum.data()), samples.data(), FFTW_ESTIMATE));
        if (!m_forward || !m_inverse) throw std::runtime_error(Api::kSetUpFailure);
    }

    void Forward(const T* samples, T* spectrum) const {
        Api::Forward(m_forward.get(), const_cast<T*>(samples), Pairs(spectrum));
    }

    /// Destroys `spectrum`.
    void Inverse(T* spectrum, T* samples) const {
        Api::Inverse(m_inverse.get(), Pairs(spectrum), samples);
    }

private:
    using Api = Fftw<T>;
    using Plan = std::unique_ptr<typename Api::Plan, void (*)(typename Api::Plan*)>;

    static auto* Pairs(T* values) { return reinterpret_cast<typename Api::Complex*>(values); }

    Plan m_forward{nullptr, Api::Destroy};
    Plan m_inverse{nullptr, Api::Destroy};
};

template <typename T>
RealTransform<T>::RealTransform(std::size_t length, InverseScaling scaling)
    : m_plans(std::make_shared<const Plans>(length)),
      m_inverseScale(scaling == InverseScaling::kNone ? T{1} : T{1} / static_cast<T>(length)),
      m_samples(length),
      m_spectrum(2 * Bins()) {}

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
    if (SuitsPlan(destination)) return m_plans->Forward(source, destination);
    m_plans->Forward(source, m_spectrum.data());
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
    if (SuitsPlan(destination)) return m_plans->Inverse(m_spectrum.data(), destination);
    m_plans->Inverse(m_spectrum.data(), m_samples.data());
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
