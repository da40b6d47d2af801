#include "effects/music/beat_detection/onset_detector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/numeric/windows.h"

namespace sonavex::beats {
namespace {

constexpr std::size_t kFirstFluxBin = 1;
constexpr std::size_t kLastFluxBin = 1022;
/// The peak's neighbourhood, around the middle of the history, where the largest value is sought.
constexpr std::size_t kPeakSearchFirst = 22;
constexpr std::size_t kPeakSearchLast = 32;
/// An onset must reach the mean of this many values on each side of it.
constexpr std::size_t kMeanReach = 21;

}  // namespace

OnsetDetector::OnsetDetector()
    : m_fft(kFrameLength),
      m_window(numeric::HannWindow<float>(kFrameLength)),
      m_kernel(numeric::HannWindow<float>(kKernelLength)),
      m_windowed(kFrameLength),
      m_frame(kFrameLength) {
    for (auto& spectrum : m_spectra) spectrum.assign(m_fft.Bins(), 0.0f);
}

void OnsetDetector::Start(uint32_t sampleRate, std::size_t hopFrames) {
    m_sampleRate = sampleRate;
    m_hopFrames = hopFrames;
    Restart();
}

void OnsetDetector::Restart() {
    m_frameFill = 0;
    m_spectrumCount = 0;
    m_historyFill = 0;
}

void OnsetDetector::Push(std::span<const float> samples, std::vector<Onset>& onsets) {
    while (!samples.empty()) {
        const std::size_t taken = std::min(samples.size(), kFrameLength - m_frameFill);
        std::ranges::copy(samples.first(taken), m_frame.begin() + m_frameFill);
        samples = samples.subspan(taken);
        m_frameFill += taken;
        if (m_frameFill < kFrameLength) return;

        AnalyseFrame(onsets);
        std::copy(m_frame.begin() + m_hopFrames, m_frame.end(), m_frame.begin());
        m_frameFill = kFrameLength - m_hopFrames;
    }
}

void OnsetDetector::AnalyseFrame(std::vector<Onset>& onsets) {
    std::ranges::transform(m_frame, m_window, m_windowed.begin(), std::multiplies<>());
    m_fft.Forward(m_windowed);
    m_fft.Magnitude(m_spectra[m_spectrumCount % m_spectra.size()]);
    ++m_spectrumCount;
    if (m_spectrumCount >= m_spectra.size()) TrackFlux(std::sqrt(SpectralFlux()), onsets);
}

/// The rise of the two newest spectra over the largest neighbour in the oldest one, summed over
/// the bins where both rise. Requiring both keeps a single noisy frame from counting.
float OnsetDetector::SpectralFlux() const {
    const auto ring = [this](uint64_t age) -> const std::vector<float>& {
        return m_spectra[(m_spectrumCount - 1 - age) % m_spectra.size()];
    };
    const std::vector<float>& newest = ring(0);
    const std::vector<float>& previous = ring(1);
    const std::vector<float>& oldest = ring(2);
    float flux = 0.0f;
    for (std::size_t j = kFirstFluxBin; j <= kLastFluxBin; ++j) {
        const float floor = std::max({oldest[j - 1], oldest[j], oldest[j + 1]});
        if (std::min(previous[j], newest[j]) > floor)
            flux += std::max(previous[j], newest[j]) - floor;
    }
    return flux;
}

/// The smoothing needs 21 values centred 10 before the middle of the history, so it starts two
/// values before the history is full and the peak test, on three smoothed values, begins with it.
void OnsetDetector::TrackFlux(float flux, std::vector<Onset>& onsets) {
    m_history[m_historyFill++] = flux;
    constexpr std::size_t kSmoothingFirstWhenFull = 18;  // centred on 28
    if (m_historyFill + 2 < kHistoryLength) return;

    std::shift_left(m_smoothed.begin(), m_smoothed.end(), 1);
    m_smoothed.back() = Smoothed(m_historyFill + kSmoothingFirstWhenFull - kHistoryLength);
    if (m_historyFill < kHistoryLength) return;

    if (m_smoothed[1] > m_smoothed[0] && m_smoothed[1] > m_smoothed[2]) PickPeak(onsets);
    std::shift_left(m_history.begin(), m_history.end(), 1);
    --m_historyFill;
}

float OnsetDetector::Smoothed(std::size_t first) const {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kKernelLength; ++i) sum += m_history[first + i] * m_kernel[i];
    return sum / static_cast<float>(kKernelLength);
}

void OnsetDetector::PickPeak(std::vector<Onset>& onsets) {
    const auto largest = std::max_element(m_history.begin() + kPeakSearchFirst,
                                          m_history.begin() + kPeakSearchLast + 1);
    const auto position = static_cast<std::size_t>(largest - m_history.begin());
    const auto neighbourhood =
        std::span(m_history).subspan(position - kMeanReach, 2 * kMeanReach + 1);
    const float mean = std::accumulate(neighbourhood.begin(), neighbourhood.end(), 0.0f) /
                       static_cast<float>(neighbourhood.size());
    if (mean > m_history[position]) return;

    const auto frameIndex = static_cast<int64_t>(m_spectrumCount - kHistoryLength + position);
    onsets.push_back(Onset{m_history[position], FrameTimeMs(frameIndex), frameIndex});
}

/// In whole samples, so that the times do not drift from the hop's rounding.
int64_t OnsetDetector::FrameTimeMs(int64_t frameIndex) const {
    return frameIndex * static_cast<int64_t>(m_hopFrames) * 1000 / m_sampleRate;
}

}  // namespace sonavex::beats
