/*
 * Describes a frame by numbers taken first from its windowed samples, then from its spectrum and
 * last from its autocorrelation. These three forms follow each other in the one buffer m_work,
 * each overwriting the one before, so Analyse has to take its measures between the transforms, in
 * the order given.
 */
#include "effects/restoration/noise_reduction/frame_analyser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/fft/split_radix.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::nr {
namespace {

// Zwicker's 24 critical bands, 100 Hz to 15.5 kHz, in bins.
constexpr std::size_t kCriticalBandEnds48[] = {2,  4,  7,   9,   11,  13,  16,  19,
                                               23, 27, 32,  37,  43,  50,  58,  67,
                                               79, 94, 113, 137, 164, 203, 256, 331};
constexpr std::size_t kCriticalBandEnds44[] = {2,  4,   7,   9,   12,  15,  18,  21,
                                               25, 29,  34,  40,  46,  54,  63,  73,
                                               86, 102, 123, 149, 179, 221, 279, 360};
constexpr std::size_t kCriticalBandEnds32[] = {3,   7,   10,  13,  16,  20,  25,  30,
                                               35,  41,  47,  55,  64,  74,  86,  100,
                                               118, 140, 169, 205, 246, 304, 384, 496};

constexpr std::size_t kFirstHighBin = 301;

// The tables hold exclusive ends: at 48 kHz the first band is bins 0 and 1. Bins lie sampleRate /
// 1024 apart, so the last end is 331 x 46.875 Hz, about 15.5 kHz.
std::span<const std::size_t> CriticalBandEnds(uint32_t sampleRate) {
    if (sampleRate == 48000) return kCriticalBandEnds48;
    return sampleRate == 44100 ? kCriticalBandEnds44 : kCriticalBandEnds32;
}

float MeanAbsolute(std::span<const float, kFrameLength> frame) {
    std::array<float, kFrameLength> rectified;
    std::ranges::transform(frame, rectified.begin(), [](float x) { return std::abs(x); });
    return static_cast<float>(numeric::Sum(rectified) / kFrameLength);
}

/// The threshold is just above zero in both directions, so digital silence counts as negative.
int CountCrossings(std::span<const float, kFrameLength> frame) {
    constexpr float kThreshold = 0.1f;
    int crossings = (frame[0] < 0.0f) != (frame[1] < kThreshold);
    for (std::size_t i = 2; i < frame.size(); ++i)
        crossings += (frame[i - 1] < kThreshold) != (frame[i] < kThreshold);
    return crossings;
}

// Starting at the first negative lag steps over the main lobe around lag 0, which would otherwise
// win. Silence has no negative lag, so -0.5 is divided by zero and gives minus infinity.
float Periodicity(std::span<const float> autocorrelation) {
    const std::span<const float> lags = autocorrelation.subspan(1, kHop - 1);
    float largest = -0.5f;
    for (auto lag = std::ranges::find_if(lags, [](float r) { return r < 0.0f; }); lag != lags.end();
         ++lag) {
        largest = std::max(largest, *lag);
    }
    return largest / autocorrelation[0];
}

// A peak has to exceed two neighbours on each side, zero and the latest valley. The loop reads up
// to r[513], so `r` must reach beyond the lags it scans.
int CountPeaks(std::span<const float> r) {
    int peaks = 0;
    float valley = 0.0f;
    for (std::size_t k = 3; k < kHop; ++k) {
        const float highest = std::max(std::max(r[k - 2], r[k - 1]), std::max(r[k + 1], r[k + 2]));
        const float lowest = std::min(std::min(r[k - 2], r[k - 1]), std::min(r[k + 1], r[k + 2]));
        const bool isPeak = r[k] > std::max(highest, 0.0f);
        const bool isValley = r[k] < lowest;
        if (r[k + 2] == 0.0f && (isPeak || isValley)) break;
        peaks += r[k] > std::max(std::max(highest, 0.0f), valley);
        valley = isValley ? r[k] : valley;
    }
    return peaks;
}

// Bands count from 1. Sums of 10 in band 3 and 10 in band 6 give 90 / 20 = 4.5, truncated to 4.
// The tiny addend makes silence 0 instead of 0 / 0.
int Centroid(const Spectrum& magnitude, std::span<const std::size_t> bandEnds) {
    double total = 0.0;
    double moment = 0.0;
    std::size_t first = 0;
    for (std::size_t band = 0; band < bandEnds.size(); first = bandEnds[band++]) {
        const double sum =
            numeric::Sum(std::span(magnitude).subspan(first, bandEnds[band] - first));
        total += sum;
        moment += static_cast<double>(band + 1) * sum;
    }
    return static_cast<int>(moment / (total + 1e-7));
}

}  // namespace

// Reads one bin to either side, so `first` must be at least 1; that also leaves bin 0 free to mean
// "none found". After a valley of 2.0, a peak of 3.6 is prominent and one of 3.4 is not. Before
// the first valley, a peak needs more than 11.5.
Relief MeasureRelief(const LogSpectrum& spectrum, int first, int last) {
    constexpr float kProminence = 1.5f;
    constexpr float kNoRange = 1000.0f;
    float highest = -10.0f;
    float deepest = 1e8f;
    float lastValley = 10.0f;
    Relief relief{};
    for (int k = first; k <= last; ++k) {
        const float value = spectrum[k];
        if (value > std::max(spectrum[k - 1], spectrum[k + 1])) {
            relief.prominentPeaks += value - lastValley > kProminence;
            if (value > highest) relief.peakBin = k;
            highest = std::max(highest, value);
        } else if (value < std::min(spectrum[k - 1], spectrum[k + 1])) {
            lastValley = value;
            if (value < deepest) relief.valleyBin = k;
            deepest = std::min(deepest, value);
        }
    }
    relief.range = relief.peakBin > 0 && relief.valleyBin > 0 ? highest - deepest : kNoRange;
    return relief;
}

FrameAnalyser::FrameAnalyser(uint32_t sampleRate)
    : m_criticalBandEnds(CriticalBandEnds(sampleRate)),
      m_window(numeric::HammingWindow(kFrameLength, numeric::WindowForm::kPeriodic)) {}

void FrameAnalyser::Analyse(std::span<const float> frame, FrameRecord& record) {
    numeric::Multiply(frame, m_window, m_work);
    record.level = MeanAbsolute(m_work);
    record.crossings = CountCrossings(m_work);

    Transform(+1);
    TakeMagnitudes(record);
    record.highSum = static_cast<float>(
        std::log10(20.0) * numeric::Sum(std::span(record.magnitude).subspan(kFirstHighBin)));
    record.centroid = Centroid(record.magnitude, m_criticalBandEnds);

    // The inverse transform of a power spectrum is the circular autocorrelation. It mirrors itself
    // about lag 512, so the lags below kHop are enough.
    Transform(-1);
    record.periodicity = Periodicity(m_work);
    record.peaks = CountPeaks(m_work);

    // Has to wait for highSum and centroid, which read some of the same bins without the 1. An
    // empty bin gets a logarithm of 0.
    for (std::size_t k = 0; k < record.logMagnitude.size(); ++k) record.magnitude[k] += 1.0f;
    numeric::Log(record.magnitude, record.logMagnitude);
    const Relief relief = MeasureRelief(record.logMagnitude, 2, 299);
    record.range = relief.range;
    record.peakBin = relief.peakBin;
    record.valleyBin = relief.valleyBin;
}

void FrameAnalyser::Transform(int direction) {
    rdft(kFrameLength, direction, m_work.data(), m_fftIndices.data(), m_fftTwiddles.data());
}

/// Leaves the packed power spectrum behind. The last bin is left out of both.
void FrameAnalyser::TakeMagnitudes(FrameRecord& record) {
    // Slot 1 of the packed spectrum holds the real bin 512, not the imaginary part of bin 0. Left
    // there, it would add to the power of bin 0.
    const float nyquist = std::exchange(m_work[1], 0.0f);
    Spectrum& magnitude = record.magnitude;
    numeric::Power(m_work, magnitude);
    magnitude.back() = 0.0f;
    for (std::size_t k = 0; k < kHop; ++k) {
        m_work[2 * k] = magnitude[k];
        m_work[2 * k + 1] = 0.0f;
        magnitude[k] = std::sqrt(magnitude[k]);
    }
    m_work[1] = nyquist * nyquist;
}

}  // namespace sonavex::nr
