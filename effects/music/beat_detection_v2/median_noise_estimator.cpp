/*
 * Splits the broadband part of a spectrum band from steady tones by comparing two medians per bin,
 * one over time and one over frequency. Each Process call feeds the new frame to the temporal
 * medians, stores its frequency medians in a short history, and combines the temporal medians with
 * the oldest entry of that history. The history delays the frequency side by half the temporal
 * window, so that both medians describe the same frame.
 */
#include "effects/music/beat_detection_v2/median_noise_estimator.h"

#include <algorithm>

namespace sonavex::CoreBeat {

void MedianNoiseEstimator::Init(int32_t firstBin, int32_t binCount, int32_t temporalWindow,
                                int32_t spectralWindow, SpectralEdge edge,
                                Combination combination) {
    m_firstBin = firstBin;
    m_binCount = binCount;
    m_temporalWindow = temporalWindow;
    m_spectralWindow = spectralWindow;
    m_halfSpectralWindow = spectralWindow / 2;
    m_edge = edge;
    m_combination = combination;
    m_emptyFrequencyMedian = RunningMedianHeap(static_cast<std::size_t>(spectralWindow));
    m_frequencyMedian = m_emptyFrequencyMedian;
    // For a temporal window of 5 this gives 3 slots: the newest frame, the one before it, and the
    // centre frame two back.
    m_history.Resize(temporalWindow / 2 + 1);
    // Comes last because it sizes the per-bin state from the bin count, window and history length
    // set above.
    Reset();
}

void MedianNoiseEstimator::Reset() {
    m_history.Reset();
    // Zeroed slots make the first outputs zero until real frames reach the oldest slot.
    for (int32_t slot = 0; slot < m_history.Length(); ++slot)
        m_history.At(slot).assign(static_cast<std::size_t>(m_binCount), 0.0f);
    m_temporalMedians.assign(static_cast<std::size_t>(m_binCount),
                             RunningMedianHeap(static_cast<std::size_t>(m_temporalWindow)));
    m_temporal.assign(static_cast<std::size_t>(m_binCount), 0.0f);
}

void MedianNoiseEstimator::Process(std::span<const float> spectrum, std::span<float> out) {
    TakeTemporalMedians(spectrum);
    m_history.Advance();
    std::vector<float>& newest = m_history.At(-1);
    // Starts each frame with an empty window, so that no bin of the previous frame takes part in
    // its medians.
    m_frequencyMedian = m_emptyFrequencyMedian;
    if (m_edge == SpectralEdge::kClamped) {
        TakeClampedFrequencyMedians(spectrum, newest);
    } else {
        TakePaddedFrequencyMedians(spectrum, newest);
    }
    // The oldest slot holds the frame at the centre of the temporal window.
    Combine(m_history.At(0), out);
}

void MedianNoiseEstimator::TakeTemporalMedians(std::span<const float> spectrum) {
    for (std::size_t i = 0; i < m_temporalMedians.size(); ++i) {
        // Indexes the spectrum from the first bin of the band, so the spectrum must hold at least
        // first bin + bin count values.
        m_temporalMedians[i].Insert(spectrum[static_cast<std::size_t>(m_firstBin) + i]);
        m_temporal[i] = m_temporalMedians[i].Get();
    }
}

void MedianNoiseEstimator::TakeClampedFrequencyMedians(std::span<const float> spectrum,
                                                       std::vector<float>& medians) {
    const auto length = static_cast<int32_t>(spectrum.size());
    const int32_t low = std::max(m_firstBin - m_halfSpectralWindow, 0);
    const int32_t windowEnd = std::min(low + m_spectralWindow, length);
    for (int32_t bin = low; bin < windowEnd; ++bin) m_frequencyMedian.Insert(spectrum[bin]);
    // Near the lower edge the window waits until the bin reaches its centre; at the upper edge
    // it stops sliding.
    for (int32_t i = 0; i < m_binCount; ++i) {
        // With first bin 1 and a window of 5, bins 0 to 4 are loaded up front. Bins 1 and 2 would
        // bring in 3 and 4, which are already there, so both share that median; bin 3 brings in 5
        // and the window starts to slide.
        const int32_t entering = m_firstBin + m_halfSpectralWindow + i;
        if (entering > low + m_spectralWindow - 1 && entering < length)
            m_frequencyMedian.Insert(spectrum[entering]);
        medians[i] = m_frequencyMedian.Get();
    }
}

void MedianNoiseEstimator::TakePaddedFrequencyMedians(std::span<const float> spectrum,
                                                      std::vector<float>& medians) {
    const auto length = static_cast<int32_t>(spectrum.size());
    const auto binOrZero = [&](int32_t bin) {
        return bin >= 0 && bin < length ? spectrum[bin] : 0.0f;
    };
    // Loads all but the last value of the first window; the loop below adds that one before it
    // reads a median. With first bin 1 and a window of 5, this inserts bins -1 to 2, the first of
    // them as zero, and then bin 3.
    for (int32_t j = 0; j < m_spectralWindow - 1; ++j)
        m_frequencyMedian.Insert(binOrZero(m_firstBin - m_halfSpectralWindow + j));
    for (int32_t i = 0; i < m_binCount; ++i) {
        m_frequencyMedian.Insert(binOrZero(m_firstBin + m_halfSpectralWindow + i));
        medians[i] = m_frequencyMedian.Get();
    }
}

void MedianNoiseEstimator::Combine(const std::vector<float>& centre, std::span<float> out) const {
    for (std::size_t i = 0; i < centre.size(); ++i) {
        const float p = centre[i];
        const float h = m_temporal[i];
        // Equality counts as broadband. It also takes the case of both medians being zero, so with
        // magnitudes, which are not negative, the division below has a positive divisor.
        if (h <= p) {
            out[i] = p;
        } else if (m_combination == Combination::kGate) {
            out[i] = 0.0f;
        } else {
            // For p = 1 and h = 3 the share is 0.25 and the output about 0.001. The share is below
            // one half here, so the output drops from p to less than p / 32 as soon as h exceeds
            // p.
            const float share = p / (h + p);
            const float squared = share * share;
            out[i] = p * (squared * squared * share);
        }
    }
}

}  // namespace sonavex::CoreBeat
