#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "effects/restoration/deplosive/plosive_framer.h"
#include "platform/numeric/real_transform.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::deplosive {

inline constexpr std::size_t kBins = kFrameSize / 2 + 1;

/// One frame's unscaled spectrum. The complex bins carry the phase.
struct Spectrum {
    /// Makes the bins follow a change of the magnitudes.
    void ApplyMagnitudes() { numeric::ImposeMagnitudes(magnitudes, bins); }

    alignas(16) std::array<float, 2 * kBins> bins{};
    std::array<float, kBins> magnitudes{};
};

/// Transforms frames to and from spectra that the caller keeps.
class Fft {
public:
    void Forward(std::span<const float> frame, Spectrum& spectrum) {
        m_transform.Forward(frame, spectrum.bins);
        numeric::Magnitude(spectrum.bins, spectrum.magnitudes);
    }
    /// The frame is valid until the next call.
    std::span<const float> Inverse(const Spectrum& spectrum) {
        m_transform.Inverse(spectrum.bins, m_frame);
        return m_frame;
    }

private:
    numeric::RealTransform<float> m_transform{kFrameSize};
    alignas(16) std::array<float, kFrameSize> m_frame{};
};

/// The same with one spectrum of its own.
class FftMagnitude : private Fft {
public:
    Spectrum& Forward(std::span<const float> frame) {
        Fft::Forward(frame, m_spectrum);
        return m_spectrum;
    }
    std::span<const float> Inverse() { return Fft::Inverse(m_spectrum); }

private:
    Spectrum m_spectrum;
};

}  // namespace sonavex::deplosive
