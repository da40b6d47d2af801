#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft/transform.h"

namespace sonavex::beats {

/// A sudden rise of spectral energy. Times count from the first sample fed.
struct Onset {
    float salience;
    int64_t timeMs;
    int64_t frameIndex;
};

/// Finds onsets in a mono stream: 2048-sample frames a hop apart, the spectral flux between the
/// last three of them, smoothed, and its peaks that stand above their neighbourhood.
class OnsetDetector {
public:
    static constexpr std::size_t kFrameLength = 2048;

    OnsetDetector();

    /// Starts a new stream; `hopFrames` is 1..kFrameLength.
    void Start(uint32_t sampleRate, std::size_t hopFrames);
    /// Starts a new stream of the same rate.
    void Restart();
    /// Takes mono samples in any number; onsets are appended as their frames complete.
    void Push(std::span<const float> samples, std::vector<Onset>& onsets);

private:
    static constexpr std::size_t kBins = kFrameLength / 2;
    static constexpr std::size_t kHistoryLength = 55;
    static constexpr std::size_t kKernelLength = 21;

    void AnalyseFrame(std::vector<Onset>& onsets);
    float SpectralFlux() const;
    void TrackFlux(float flux, std::vector<Onset>& onsets);
    float Smoothed(std::size_t first) const;
    void PickPeak(std::vector<Onset>& onsets);
    int64_t FrameTimeMs(int64_t frameIndex) const;

    Fft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_kernel;
    std::vector<float> m_windowed;

    uint32_t m_sampleRate = 0;
    std::size_t m_hopFrames = kFrameLength;
    std::vector<float> m_frame;
    std::size_t m_frameFill = 0;

    std::array<std::vector<float>, 3> m_spectra;  ///< A ring of the last three magnitude spectra.
    uint64_t m_spectrumCount = 0;

    std::array<float, kHistoryLength> m_history{};  ///< Flux values, oldest first.
    std::size_t m_historyFill = 0;
    std::array<float, 3> m_smoothed{};  ///< Oldest first.
};

}  // namespace sonavex::beats
