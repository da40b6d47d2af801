#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/noise_reduction/layout.h"

namespace sonavex::nr {

/// ln(1 + magnitude) of the bins whose shape tells noise from programme.
using LogSpectrum = std::array<float, 312>;

/// What one windowed frame looks like.
struct FrameRecord {
    float level = 0.0f;  ///< Mean absolute sample.
    /// The largest autocorrelation from its first negative lag on, relative to lag 0: near 1 for a
    /// tone, near 0 for noise, minus infinity for silence.
    float periodicity = 0.0f;
    float range = 0.0f;    ///< From the highest peak of the log spectrum to its deepest valley.
    float highSum = 0.0f;  ///< Weight of the bins above 300.
    int crossings = 0;
    int centroid = 0;  ///< In critical bands, 0..24.
    int peakBin = 0;
    int valleyBin = 0;
    int peaks = 0;         ///< Of the autocorrelation.
    Spectrum magnitude{};  ///< The bins of the log spectrum keep their added 1.
    LogSpectrum logMagnitude{};
};

/// The peaks and valleys of a log spectrum.
struct Relief {
    float range;  ///< 1000 without a peak or without a valley.
    int peakBin;
    int valleyBin;
    int prominentPeaks;  ///< Those that stand well above the valley before them.
};

/// Over the bins `first` to `last`, both included.
Relief MeasureRelief(const LogSpectrum& spectrum, int first, int last);

class FrameAnalyser {
public:
    /// The rate is 32000, 44100 or 48000.
    explicit FrameAnalyser(uint32_t sampleRate);

    /// Windows kFrameLength samples and describes them.
    void Analyse(std::span<const float> frame, FrameRecord& record);

private:
    void Transform(int direction);
    void TakeMagnitudes(FrameRecord& record);

    std::span<const std::size_t> m_criticalBandEnds;
    std::vector<float> m_window;
    /// In turn the windowed frame, its packed spectrum, its powers and its autocorrelation.
    std::array<float, kFrameLength> m_work{};
    std::array<int, 32> m_fftIndices{};
    std::array<float, kFrameLength / 2> m_fftTwiddles{};
};

}  // namespace sonavex::nr
