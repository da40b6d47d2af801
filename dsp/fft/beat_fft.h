#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace sonavex::CoreBeat {

/// Spectrum analysis of real frames through a symmetric Hann window.
class IFFT {
public:
    virtual ~IFFT() = default;

    /// Must come first, and may come again. Throws std::runtime_error unless `size` is a power of
    /// two.
    virtual void Init(std::size_t size) = 0;
    /// Windows and transforms a frame. The next two operations read the result.
    virtual void ForwardMagnitude(std::span<const float> frame) = 0;
    /// Each writes size / 2 unscaled values: the Nyquist bin is left out.
    virtual void Magnitude(std::span<float> magnitudes) const = 0;
    virtual void PowerSpectrum(std::span<float> powers) const = 0;
    /// Half the window's sum: the magnitude of a full-scale sine centred on a bin.
    virtual float GetWindowSum() const = 0;
};

std::unique_ptr<IFFT> CreateIPPFFT();

}  // namespace sonavex::CoreBeat
