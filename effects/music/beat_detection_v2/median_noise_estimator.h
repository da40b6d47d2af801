#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/running_median_heap.h"
#include "effects/music/beat_detection_v2/circular_buffer.h"

namespace sonavex::CoreBeat {

/// How the frequency median treats the edges of the spectrum.
enum class SpectralEdge : uint32_t {
    kClamped = 0,    ///< The window stays inside the spectrum.
    kZeroPadded = 1  ///< The window runs on over zeros.
};

/// How a bin's frequency median and its temporal median make the estimate.
enum class Combination : uint32_t {
    kGate = 0,      ///< The frequency median where it is at least the temporal one, else 0.
    kSoftMask = 1,  ///< Below the temporal median it is scaled by (p / (h + p))^5.
};

/// Estimates the broadband (noise-like, percussive) part of a band of a magnitude spectrum: a
/// bin whose median across frequency stands above its median across time belongs to a
/// broadband event rather than to a steady tone.
///
/// The temporal median is centred on the frame judged, so each output describes the frame
/// T / 2 frames before the newest input; the first T / 2 outputs after a Reset are zeros.
class MedianNoiseEstimator {
public:
    /// Covers bins [firstBin, firstBin + binCount) with a temporal window of T frames and a
    /// spectral window of S bins, both odd.
    void Init(int32_t firstBin, int32_t binCount, int32_t temporalWindow, int32_t spectralWindow,
              SpectralEdge edge, Combination combination);
    void Reset();
    /// Takes one frame's spectrum, which must reach past the band, and writes binCount values.
    void Process(std::span<const float> spectrum, std::span<float> out);

    int32_t BinCount() const { return m_binCount; }

private:
    void TakeTemporalMedians(std::span<const float> spectrum);
    void TakeClampedFrequencyMedians(std::span<const float> spectrum, std::vector<float>& medians);
    void TakePaddedFrequencyMedians(std::span<const float> spectrum, std::vector<float>& medians);
    void Combine(const std::vector<float>& centre, std::span<float> out) const;

    int32_t m_firstBin = 0;
    int32_t m_binCount = 0;
    int32_t m_temporalWindow = 0;
    int32_t m_halfSpectralWindow = 0;
    int32_t m_spectralWindow = 0;
    SpectralEdge m_edge = SpectralEdge::kClamped;
    Combination m_combination = Combination::kGate;

    std::vector<RunningMedianHeap> m_temporalMedians;  // one per bin
    std::vector<float> m_temporal;                     // this frame's temporal medians
    /// Emptied for every frame by assignment from an empty one, which reuses its memory.
    RunningMedianHeap m_frequencyMedian{1};
    RunningMedianHeap m_emptyFrequencyMedian{1};
    /// The frequency medians of the last T / 2 + 1 frames.
    CircularBuffer<std::vector<float>> m_history;
};

}  // namespace sonavex::CoreBeat
