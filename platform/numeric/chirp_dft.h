#pragma once

#include <cstddef>
#include <memory>

#include "platform/numeric/aligned_vector.h"

namespace sonavex::numeric {

/// Whether the prime factors of a length make FFTW's plans for it slow enough that a chirp
/// transform beats them. A rule on the factors alone, so a length always takes the same path.
bool PrefersChirpTransform(std::size_t length);

/// Complex DFT of any length M, computed as a circular convolution with a chirp on a length
/// that is a power of two or three times one (at least 2M - 1), so a length with large prime
/// factors costs about what a smooth one does.
///
/// Values are interleaved pairs (re, im); neither direction is scaled. The object is constant
/// after construction, and any number of threads may use it at once, each with its own work
/// area of WorkSize() values, aligned as AlignedVector aligns them. Nothing is allocated per call.
template <typename T>
class ChirpDft {
public:
    explicit ChirpDft(std::size_t length);
    ~ChirpDft();

    std::size_t Length() const { return m_length; }
    std::size_t WorkSize() const { return 2 * m_convolutionLength; }

    /// `input` and `output` hold Length() pairs and may be the same memory. The forward
    /// direction uses e^(-2 pi i nk / M), the inverse e^(+2 pi i nk / M).
    void Forward(const T* input, T* output, T* work) const { Run(input, output, work, m_forward); }
    void Inverse(const T* input, T* output, T* work) const { Run(input, output, work, m_inverse); }

private:
    class ConvolutionPlans;

    struct Direction {
        AlignedVector<T> chirp;   // e^(-+i pi n^2 / M), n = 0..M-1
        AlignedVector<T> filter;  // the transform of the conjugate chirp, wrapped, divided by L
    };

    void Run(const T* input, T* output, T* work, const Direction& direction) const;

    std::size_t m_length;
    std::size_t m_convolutionLength;
    Direction m_forward;
    Direction m_inverse;
    std::unique_ptr<const ConvolutionPlans> m_plans;
};

}  // namespace sonavex::numeric
