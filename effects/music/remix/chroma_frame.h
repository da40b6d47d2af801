#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft/real_fft.h"

namespace sonavex::remix {

inline constexpr std::size_t kPitchClasses = 12;
inline constexpr std::size_t kFrameSamples = 4096;  ///< 256 ms at 16 kHz.
inline constexpr std::size_t kHopSamples = 1280;    ///< 80 ms at 16 kHz.

/// How much of each pitch class (0 is C) a frame holds: the largest class is 1, or all are 0.
using Chroma = std::array<float, kPitchClasses>;

struct ChromaFrame {
    Chroma chroma;
    bool silent;  ///< No bin reaches -25 dB of a full-scale sine.
};

/// Turns one frame of the analysis signal into its pitch classes. The spectrum is read on a scale
/// of cents from 3500 (123 Hz) to 10799 (8.4 kHz), where cent 5700 is 440 Hz, and each class
/// gathers a band of 199 cents around each of its six octaves from C3 up.
class ChromaFrameMaker {
public:
    explicit ChromaFrameMaker(uint32_t analysisRateHz);

    /// `samples` holds kFrameSamples values.
    ChromaFrame Process(std::span<const float> samples);

private:
    static constexpr std::size_t kBins = kFrameSamples / 2;
    static constexpr int kFirstCent = 3500;
    static constexpr std::size_t kCents = 7300;
    static constexpr std::size_t kClassBandCents = 199;

    void Analyse(std::span<const float> samples);
    float MagnitudesAndPeak();
    void ReadCents();
    Chroma GatherClasses() const;

    realfft::FixedRealFft<12> m_fft;
    std::vector<float> m_window;
    std::vector<float> m_classWindow;
    std::vector<float> m_frame;
    std::vector<float> m_spectrum;
    std::vector<float> m_magnitudes;
    // The cent scale reads two neighbouring bins; above the last pair both weights are 0.
    std::vector<int32_t> m_lowerBin;
    std::vector<float> m_lowerWeight;
    std::vector<float> m_upperWeight;
    std::vector<float> m_cents;
};

}  // namespace sonavex::remix
