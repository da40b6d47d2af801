#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>

#include "platform/numeric/real_transform.h"

namespace sonavex {

/// Correlates and convolves by FFT, in float or double. Inputs are padded with zeros, and nothing
/// wraps round as long as signal and lags together fit the length. A result is valid until the next
/// call, and has the transform's whole length.
template <typename T>
class PaddedTransform {
public:
    using Spectrum = numeric::AlignedVector<T>;

    explicit PaddedTransform(std::size_t leastLength)
        : m_transform(FastLength(leastLength)),
          m_samples(m_transform.Length()),
          m_product(2 * m_transform.Bins()) {}

    void Forward(std::span<const T> signal, Spectrum& spectrum) {
        std::fill(std::ranges::copy(signal, m_samples.begin()).out, m_samples.end(), T{0});
        spectrum.resize(m_product.size());
        m_transform.Forward(m_samples, spectrum);
    }

    /// Turns the spectrum of a signal into that of its autocorrelation.
    static void ToPower(Spectrum& spectrum) {
        for (std::size_t i = 0; i < spectrum.size(); i += 2) {
            spectrum[i] = spectrum[i] * spectrum[i] + spectrum[i + 1] * spectrum[i + 1];
            spectrum[i + 1] = 0;
        }
    }

    std::span<const T> Inverse(const Spectrum& spectrum) {
        m_transform.Inverse(spectrum, m_samples);
        return m_samples;
    }

    std::span<const T> Convolve(const Spectrum& a, const Spectrum& b) {
        for (std::size_t i = 0; i < m_product.size(); i += 2) {
            m_product[i] = a[i] * b[i] - a[i + 1] * b[i + 1];
            m_product[i + 1] = a[i] * b[i + 1] + a[i + 1] * b[i];
        }
        return Inverse(m_product);
    }

private:
    /// 5, 6 or 8 times a power of two.
    static std::size_t FastLength(std::size_t least) {
        const std::size_t eighth = std::bit_ceil(least) / 8;
        return eighth * (least <= 5 * eighth ? 5 : least <= 6 * eighth ? 6 : 8);
    }

    numeric::RealTransform<T> m_transform;
    numeric::AlignedVector<T> m_samples;
    Spectrum m_product;
};

}  // namespace sonavex
