#pragma once

#include <cstddef>
#include <span>

#include "platform/numeric/real_transform.h"

namespace sonavex {

/// A real transform of N samples together with the spectrum that callers work on between the two
/// directions. Forward is unscaled; Inverse divides by N. Bin k is the pair at [2k, 2k + 1],
/// k = 0..N/2, of N + 2 floats. Copies share the plan and may run at the same time.
class Transform {
public:
    std::size_t Size() const { return m_transform.Length(); }
    std::size_t Bins() const { return m_transform.Bins(); }
    std::span<float> Spectrum() { return m_spectrum; }
    std::span<const float> Spectrum() const { return m_spectrum; }

    void Forward(std::span<const float> frame) { m_transform.Forward(frame, m_spectrum); }
    /// Leaves the spectrum as it is, and ignores the imaginary parts of DC and Nyquist.
    void Inverse(std::span<float> frame) { m_transform.Inverse(m_spectrum, frame); }

    /// Writes Bins() values.
    void Magnitude(std::span<float> magnitudes) const;
    /// Moves the centre of a frame to its start. The last sample of an odd frame is not copied.
    void SwapHalves(std::span<const float> source, std::span<float> destination) const;

protected:
    explicit Transform(std::size_t size) : m_transform(size), m_spectrum(size + 2) {}

private:
    numeric::RealTransform<float> m_transform;
    numeric::AlignedVector<float> m_spectrum;
};

/// Any size from 1; throws std::runtime_error for 0.
class Dft : public Transform {
public:
    explicit Dft(std::size_t size) : Transform(size) {}
};

/// The powers of two from 512 to 8192; throws std::runtime_error for other sizes.
class Fft : public Transform {
public:
    explicit Fft(std::size_t size);
};

}  // namespace sonavex
