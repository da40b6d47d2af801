/*
 * Averages the magnitude spectra of half-overlapping frames. Accumulate collects samples of any
 * count until a frame is full, AddFrame sums its magnitudes, and GetAverage divides the sum
 * without changing it, so it can be read midway. Samples that do not yet fill a frame are not in
 * the average.
 */
#include "effects/dynamics/eq_match/spectrum_averager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric/vector_math.h"

namespace sonavex::eqmatch {
namespace {

/// The power of two whose bins are nearest in width to those of 2048 points at 44.1 kHz.
std::size_t FrameSizeFor(uint32_t rateHz) {
    constexpr float kBinWidthHz = 44100.0f / 2048.0f;
    // At 48 kHz this is about 11.1, which gives 2048 points; at 96 kHz it is 12.1, which gives
    // 4096.
    const double octaves = std::log(static_cast<float>(rateHz) / kBinWidthHz) / std::numbers::ln2;
    return std::size_t{1} << std::lround(octaves);
}

}  // namespace

SpectrumAverager::SpectrumAverager(uint32_t rateHz)
    : m_frameSize(FrameSizeFor(rateHz)),
      m_fft(CoreBeat::CreateIPPFFT()),
      m_magnitudes(m_frameSize / 2),
      m_sum(m_frameSize / 2) {
    m_fft->Init(m_frameSize);
}

void SpectrumAverager::Accumulate(std::span<const float> samples) {
    while (!samples.empty()) {
        // The queue is always shorter than a frame here, so each turn takes at least one sample.
        // With frames of 2048, 5000 samples complete three and leave 1928 waiting.
        const std::size_t count = std::min(samples.size(), m_frameSize - m_pending.Size());
        m_pending.Push(samples.first(count));
        samples = samples.subspan(count);
        if (m_pending.Size() == m_frameSize) {
            AddFrame(m_pending.View());
            m_pending.Drop(m_frameSize / 2);
        }
    }
}

void SpectrumAverager::AddFrame(std::span<const float> frame) {
    m_fft->ForwardMagnitude(frame);
    m_fft->Magnitude(m_magnitudes);
    // One damaged sample must not spoil the spectrum of the whole pass.
    if (!std::isfinite(numeric::Sum(m_magnitudes))) return;
    // A skipped frame is left out of the count as well, so it does not pull the average down.
    numeric::Add(m_sum, m_magnitudes, m_sum);
    ++m_frames;
}

std::vector<float> SpectrumAverager::GetAverage() const {
    std::vector<float> average(Bins());
    if (m_frames > 0)
        numeric::Scale(m_sum, 1.0f / (m_fft->GetWindowSum() * static_cast<float>(m_frames)),
                       average);
    return average;
}

void SpectrumAverager::Clear() {
    std::ranges::fill(m_sum, 0.0f);
    m_pending.Clear();
    m_frames = 0;
}

}  // namespace sonavex::eqmatch
