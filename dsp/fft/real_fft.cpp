#include "dsp/fft/real_fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "dsp/fft/bit_reverse.h"
#include "platform/numeric/simd.h"

namespace sonavex::realfft {
namespace {

template <typename T>
constexpr T kHalfRoot2 = std::numbers::sqrt2_v<T> / 2;

/// Longer passes rotate an oscillator, which keeps the table small.
constexpr int kLastTabulatedPass = 12;

/// For each pass p from 3 on, cos(i pi / 2^p) over a quarter period. A table of its own for every
/// pass, in place of strides through one, lets the passes vectorise.
template <typename T>
std::vector<T> PassCosines(int lastPass) {
    std::vector<T> cosines;
    for (int n = 8; n <= 1 << lastPass; n *= 2) {
        for (int i = 0; i < n / 2; ++i)
            cosines.push_back(static_cast<T>(std::cos(i * std::numbers::pi / n)));
    }
    return cosines;
}

/// Where the pass whose table has `entries` entries finds it.
constexpr std::size_t TableStart(std::size_t entries) {
    return entries - 4;
}

/// The first two radix-2 stages at once, reading in bit-reversed order.
void ForwardPassOf4(const float* x, std::span<const uint32_t> bitReverse, float* d) {
    const std::size_t quarter = bitReverse.size();
    for (const uint32_t first : bitReverse) {
        const float* s = x + first;
        const float a = s[0] + s[2 * quarter];
        const float b = s[quarter] + s[3 * quarter];
        d[1] = s[0] - s[2 * quarter];
        d[3] = s[quarter] - s[3 * quarter];
        d[0] = a + b;
        d[2] = a - b;
        d += 4;
    }
}

void ForwardPassOf8(const float* __restrict s, float* __restrict d, std::size_t length) {
    for (const float* end = s + length; s != end; s += 8, d += 8) {
        const float difference = (s[5] - s[7]) * kHalfRoot2<float>;
        const float sum = (s[5] + s[7]) * kHalfRoot2<float>;
        d[0] = s[0] + s[4];
        d[1] = s[1] + difference;
        d[2] = s[2];
        d[3] = s[1] - difference;
        d[4] = s[0] - s[4];
        d[5] = sum + s[3];
        d[6] = s[6];
        d[7] = sum - s[3];
    }
}

/// Joins pairs of spectra of 2 * kDist values each.
template <std::size_t kLength, std::size_t kDist>
void ForwardGeneralPass(const float* __restrict s, float* __restrict d, const float* cosines) {
    cosines += TableStart(kDist);
    for (const float* end = s + kLength; s != end; s += 4 * kDist, d += 4 * kDist) {
        d[0] = s[0] + s[2 * kDist];
        d[2 * kDist] = s[0] - s[2 * kDist];
        d[kDist] = s[kDist];
        d[3 * kDist] = s[3 * kDist];
        SONAVEX_INDEPENDENT_ITERATIONS
        for (std::size_t i = 1; i < kDist; ++i) {
            const float c = cosines[i];
            const float sn = cosines[kDist - i];
            const float re = s[2 * kDist + i] * c - s[3 * kDist + i] * sn;
            const float im = s[2 * kDist + i] * sn + s[3 * kDist + i] * c;
            d[i] = s[i] + re;
            d[2 * kDist - i] = s[i] - re;
            d[2 * kDist + i] = im + s[kDist + i];
            d[4 * kDist - i] = im - s[kDist + i];
        }
    }
}

template <typename T>
void InversePassOf8(const T* s, T* d, std::size_t length) {
    for (const T* end = s + length; s != end; s += 8, d += 8) {
        const T re = s[1] - s[3];
        const T im = s[5] + s[7];
        d[0] = s[0] + s[4];
        d[1] = s[1] + s[3];
        d[2] = 2 * s[2];
        d[3] = s[5] - s[7];
        d[4] = s[0] - s[4];
        d[5] = (re + im) * kHalfRoot2<T>;
        d[6] = 2 * s[6];
        d[7] = (im - re) * kHalfRoot2<T>;
    }
}

/// Splits one spectrum of 2n values into those of its even and its odd samples. `twiddle(i)` is
/// called for i = 1, 2, ... and gives the cosine and sine of i pi / n.
template <typename T, typename Twiddle>
void SplitSpectrum(const T* re, T* even, std::ptrdiff_t n, Twiddle twiddle) {
    const std::ptrdiff_t half = n / 2;
    const T* im = re + n;
    T* odd = even + n;
    even[0] = re[0] + im[0];
    odd[0] = re[0] - im[0];
    even[half] = 2 * re[half];
    odd[half] = 2 * im[half];
    SONAVEX_INDEPENDENT_ITERATIONS
    for (std::ptrdiff_t i = 1; i < half; ++i) {
        const auto [c, sn] = twiddle(i);
        even[i] = re[i] + im[-i];
        even[i + half] = im[i] - im[n - i];
        const T vr = re[i] - im[-i];
        const T vi = im[i] + im[n - i];
        odd[i] = vr * c + vi * sn;
        odd[i + half] = vi * c - vr * sn;
    }
}

}  // namespace

template <int kBits>
FixedRealFft<kBits>::FixedRealFft() : m_work(kLength), m_bitReverse(kLength / 4) {
    BuildBitReverseLut();
    BuildTrigoLut();
}

template <int kBits>
void FixedRealFft<kBits>::BuildBitReverseLut() {
    for (std::size_t i = 0; i < m_bitReverse.size(); ++i)
        m_bitReverse[i] = static_cast<uint32_t>(ReverseBits(4 * i, kBits));
}

template <int kBits>
void FixedRealFft<kBits>::BuildTrigoLut() {
    m_cosines = PassCosines<float>(kBits - 1);
}

template <int kBits>
template <int kPass>
void FixedRealFft<kBits>::RunPasses(const float* x, float* destination, float* other) const {
    if constexpr (kPass == 1) {
        ForwardPassOf4(x, m_bitReverse, destination);
    } else {
        RunPasses<kPass - 1>(x, other, destination);
        if constexpr (kPass == 2) {
            ForwardPassOf8(other, destination, kLength);
        } else {
            ForwardGeneralPass<kLength, std::size_t{1} << (kPass - 1)>(other, destination,
                                                                       m_cosines.data());
        }
    }
}

template <int kBits>
void FixedRealFft<kBits>::do_fft(std::span<float> f, std::span<const float> x) {
    RunPasses<kBits - 1>(x.first(kLength).data(), f.first(kLength).data(), m_work.data());
}

template class FixedRealFft<12>;

template <typename T>
RealFft<T>::RealFft(std::size_t length) : m_bits(std::countr_zero(length)) {
    if (!std::has_single_bit(length)) throw std::invalid_argument("FFT length is no power of two");
    m_work.resize(length);
    for (std::size_t i = 0; i < length / 4; ++i)
        m_bitReverse.push_back(static_cast<uint32_t>(ReverseBits(i, m_bits)));
    m_cosines = PassCosines<T>(std::clamp(m_bits - 1, 0, kLastTabulatedPass));
}

template <typename T>
void RealFft<T>::do_ifft(std::span<const T> f, std::span<T> x) {
    if (m_bits == 0) {
        x[0] = f[0];
    } else if (m_bits == 1) {
        x[0] = f[0] + f[1];
        x[1] = f[0] - f[1];
    } else {
        // The passes alternate between two arrays, starting so that the last reads the work buffer.
        T* destination = m_work.data();
        T* other = x.first(get_length()).data();
        if (m_bits % 2 == 0) std::swap(destination, other);
        const T* source = f.first(get_length()).data();
        for (int pass = m_bits - 1; pass >= 2; --pass) {
            pass == 2 ? InversePassOf8(source, destination, get_length())
                      : RunGeneralPass(pass, source, destination);
            source = destination;
            std::swap(destination, other);
        }
        RunLastPass(source, x.data());
    }
}

template <typename T>
void RealFft<T>::RunGeneralPass(int pass, const T* source, T* destination) const {
    const std::ptrdiff_t n = std::ptrdiff_t{1} << pass;
    for (std::size_t group = 0; group < get_length(); group += 2 * n) {
        if (pass <= kLastTabulatedPass) {
            SplitSpectrum(source + group, destination + group, n,
                          [n, table = &m_cosines[TableStart(n / 2)]](std::ptrdiff_t i) {
                              return std::pair(table[i], table[n / 2 - i]);
                          });
        } else {
            const T angle = std::numbers::pi_v<T> / static_cast<T>(n);
            const T stepCos = std::cos(angle);
            const T stepSin = std::sin(angle);
            std::pair<T, T> at{1, 0};
            SplitSpectrum(source + group, destination + group, n, [&](std::ptrdiff_t) {
                return at = {at.first * stepCos - at.second * stepSin,
                             at.first * stepSin + at.second * stepCos};
            });
        }
    }
}

template <typename T>
void RealFft<T>::RunLastPass(const T* source, T* x) const {
    // Gathering groups of four in bit-reversed order is kinder to the cache than scattering values.
    const std::size_t quarter = get_length() / 4;
    for (std::size_t i = 0; i < quarter; ++i) {
        const T* s = source + m_bitReverse[i];
        const T sum = s[0] + s[2];
        const T difference = s[0] - s[2];
        x[i] = sum + 2 * s[1];
        x[i + 2 * quarter] = sum - 2 * s[1];
        x[i + quarter] = difference + 2 * s[3];
        x[i + 3 * quarter] = difference - 2 * s[3];
    }
}

template <typename T>
void RealFft<T>::rescale(std::span<T> x) const {
    const T scale = T{1} / static_cast<T>(get_length());
    for (T& value : x.first(get_length())) value *= scale;
}

template class RealFft<double>;

}  // namespace sonavex::realfft
