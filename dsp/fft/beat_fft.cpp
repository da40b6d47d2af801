/*
 * Windows a frame with a Hann window and keeps its real FFT, from which magnitudes or powers can
 * be read repeatedly. Init comes first, then ForwardMagnitude for each frame.
 */
#include "dsp/fft/beat_fft.h"

#include <bit>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/numeric/real_transform.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::CoreBeat {
namespace {

class IPPFFT final : public IFFT {
public:
    void Init(std::size_t size) override {
        // Rejects 0 as well, and throws before any member changes, so an earlier setup survives.
        if (!std::has_single_bit(size)) throw std::runtime_error("ippsFFTInit_R_32f() fail");
        m_transform.emplace(size);
        m_window = numeric::HannWindow(size);
        m_windowed.assign(size, 0.0f);
        // N real samples give N / 2 + 1 complex bins, hence N + 2 floats: 1026 for 1024.
        m_spectrum.assign(size + 2, 0.0f);
        // Half the window's sum is the magnitude of a unit sine at a bin centre.
        m_windowSum = static_cast<float>(0.5 * numeric::Sum(m_window));
    }

    void ForwardMagnitude(std::span<const float> frame) override {
        if (!m_transform) return;
        numeric::Multiply(frame, m_window, m_windowed);
        m_transform->Forward(m_windowed, m_spectrum);
    }

    void Magnitude(std::span<float> magnitudes) const override {
        // Only N / 2 values are written, leaving out the Nyquist bin.
        numeric::Magnitude(m_spectrum, magnitudes.first(m_window.size() / 2));
    }

    void PowerSpectrum(std::span<float> powers) const override {
        numeric::Power(m_spectrum, powers.first(m_window.size() / 2));
    }

    float GetWindowSum() const override { return m_windowSum; }

private:
    std::optional<numeric::RealTransform<float>> m_transform;
    std::vector<float> m_window;
    numeric::AlignedVector<float> m_windowed;
    numeric::AlignedVector<float> m_spectrum;
    float m_windowSum = 0.0f;
};

}  // namespace

std::unique_ptr<IFFT> CreateIPPFFT() {
    return std::make_unique<IPPFFT>();
}

}  // namespace sonavex::CoreBeat
