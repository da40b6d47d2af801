/*
 * Turns one frame of samples into twelve pitch-class strengths and a silence flag. The constructor
 * prepares the windows and a table that maps each cent of the pitch range to two neighbouring
 * spectrum bins. Process then windows and transforms the samples, takes magnitudes, reads them off
 * at every cent and sums bands of cents by pitch class. The steps hand their results on through
 * member buffers, so their order is fixed and one object cannot serve two threads at once.
 */
#include "effects/music/remix/chroma_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonavex::remix {
namespace {

/// A Hann window sampled at the middle of each cell, unlike the layer's symmetric one.
std::vector<float> CentredHann(std::size_t length) {
    // For a length of 4 the weights are about 0.146, 0.854, 0.854 and 0.146: symmetric, with no
    // zero at either end.
    std::vector<float> window(length);
    for (std::size_t n = 0; n < length; ++n) {
        const auto middle = static_cast<double>(static_cast<float>(n) + 0.5f);
        window[n] = static_cast<float>(
            0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * middle / static_cast<double>(length))));
    }
    return window;
}

// Below this peak magnitude a frame is silent: -25 dB of the 2048 that a full-scale sine gives.
const float kSilencePeak = static_cast<float>(std::pow(10.0, -2.5)) * 2048.0f;

}  // namespace

ChromaFrameMaker::ChromaFrameMaker(uint32_t analysisRateHz)
    : m_window(CentredHann(kFrameSamples)),
      m_classWindow(CentredHann(kClassBandCents)),
      m_frame(kFrameSamples),
      m_spectrum(kFrameSamples),
      m_magnitudes(kBins),
      m_lowerBin(kCents),
      m_lowerWeight(kCents),
      m_upperWeight(kCents),
      m_cents(kCents) {
    const float binHz = static_cast<float>(analysisRateHz) * (1.0f / kFrameSamples);
    for (std::size_t i = 0; i < kCents; ++i) {
        const double cent = kFirstCent + static_cast<double>(i);
        // Cent 5700 is 440 Hz, and 3600 is 1.75 octaves lower, about 130.8 Hz.
        const float frequency = static_cast<float>(std::exp2((cent - 5700.0) / 1200.0)) * 440.0f;
        const auto bin = static_cast<int32_t>(frequency / binHz);
        // Leaves both weights at zero, so such a cent reads as 0, and keeps bin + 1 inside the
        // magnitudes in ReadCents.
        if (bin >= static_cast<int32_t>(kBins) - 1) continue;
        // With bins 4 Hz wide, 130.8 Hz falls in bin 32 with a fraction of 0.7, so the cent takes
        // 0.3 of bin 32 and 0.7 of bin 33.
        const float fraction = (frequency - static_cast<float>(bin) * binHz) / binHz;
        m_lowerBin[i] = bin;
        m_lowerWeight[i] = 1.0f - fraction;
        m_upperWeight[i] = fraction;
    }
}

ChromaFrame ChromaFrameMaker::Process(std::span<const float> samples) {
    Analyse(samples);
    const float peak = MagnitudesAndPeak();
    ReadCents();
    // Silence is judged by the spectrum's peak, because the classes are scaled to their largest
    // and no longer tell loudness. The limit is about 6.48.
    return {GatherClasses(), peak < kSilencePeak};
}

void ChromaFrameMaker::Analyse(std::span<const float> samples) {
    // Requires at least kFrameSamples samples; further ones are ignored.
    std::ranges::transform(samples.first(kFrameSamples), m_window, m_frame.begin(),
                           std::multiplies<>());
    m_fft.do_fft(m_spectrum, m_frame);
}

float ChromaFrameMaker::MagnitudesAndPeak() {
    // Bin k is at k and kBins + k; the sign of the imaginary part does not matter here.
    m_magnitudes[0] = std::abs(m_spectrum[0]);
    float peak = 0.0f;
    // Bin 0 gets a magnitude above but stays out of the peak.
    for (std::size_t k = 1; k < kBins; ++k) {
        const float re = m_spectrum[k];
        const float im = m_spectrum[kBins + k];
        m_magnitudes[k] = std::sqrt(re * re + im * im);
        peak = std::max(peak, m_magnitudes[k]);
    }
    return peak;
}

void ChromaFrameMaker::ReadCents() {
    for (std::size_t i = 0; i < kCents; ++i) {
        const auto bin = static_cast<std::size_t>(m_lowerBin[i]);
        m_cents[i] =
            m_lowerWeight[i] * m_magnitudes[bin] + m_upperWeight[i] * m_magnitudes[bin + 1];
    }
}

Chroma ChromaFrameMaker::GatherClasses() const {
    constexpr int kOctaves = 6;
    constexpr int kLowestC = 3600;  // C3
    constexpr int kHalfBand = static_cast<int>(kClassBandCents / 2);
    Chroma chroma{};
    for (std::size_t p = 0; p < kPitchClasses; ++p) {
        for (int octave = 0; octave < kOctaves; ++octave) {
            // Class 9 in octave 1 is centred on 3600 + 900 + 1200 = 5700, the 440 Hz A. The
            // highest centre is 10700, so the cent table must reach half a band beyond that, and
            // half a band below 3600.
            const int centre = kLowestC + 100 * static_cast<int>(p) + 1200 * octave;
            const float* band = &m_cents[static_cast<std::size_t>(centre - kFirstCent - kHalfBand)];
            float sum = 0.0f;
            for (std::size_t j = 0; j < kClassBandCents; ++j) sum += m_classWindow[j] * band[j];
            chroma[p] += sum;
        }
    }
    const float largest = std::ranges::max(chroma);
    // An all-zero frame stays all zero instead of being divided by zero; otherwise the strongest
    // class becomes 1.
    if (largest > 0.0f)
        for (float& value : chroma) value /= largest;
    return chroma;
}

}  // namespace sonavex::remix
