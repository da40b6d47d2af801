#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft/transform.h"
#include "dsp/running_median_heap.h"
#include "effects/timepitch/pitch_shift_v2/overlap_adder.h"
#include "effects/timepitch/pitch_shift_v2/splitter_geometry.h"
#include "framework/channel_workers.h"

namespace sonavex {

/// Splits one channel in two that add up to it. A bin is percussive when the median of its
/// neighbours in frequency reaches the median of its neighbours in time, and a frame is split only
/// when enough of it is percussive. The outputs begin where the input does, and trail it by about
/// 0.2 s.
class CHarmonicPercussiveSplitter {
public:
    explicit CHarmonicPercussiveSplitter(uint32_t sampleRate);

    /// 0 leaves everything harmonic, and 1 splits every frame.
    void SetTransientPreservation(float amount);
    /// Appends equally many samples to both outputs.
    void Process(std::span<const float> in, SampleQueue& harmonic, SampleQueue& percussive);
    void Reset();

private:
    struct Frame {
        bool IsPercussive(std::size_t bin) const { return percussive[bin] >= harmonic[bin]; }

        std::vector<float> spectrum;
        std::vector<float> magnitudes;
        std::vector<float> harmonic;    // the medians across time
        std::vector<float> percussive;  // the medians across frequency
    };

    struct Range {
        std::size_t first;
        std::size_t end;
    };

    /// By number since Reset.
    Frame& FrameAt(std::size_t number) { return m_history[number % m_history.size()]; }

    Range AnalyseBatch();
    void EstimateMedians(Range frames);
    void EstimateHarmonic(Range frames, Range bins);
    void EstimatePercussive(Range frames, Range bins, RunningMedianHeap& median);
    float PercussiveWeight(const Frame& frame) const;
    void Split(std::size_t number, SampleQueue& harmonic, SampleQueue& percussive);

    SplitterGeometry m_geometry;
    float m_threshold = 0.0f;

    SampleQueue m_input;
    Dft m_transform;  // of any length, so that a frame lasts as long at every rate
    std::vector<float> m_samples;
    std::vector<Frame> m_history;  // a ring of the frames not yet split
    std::size_t m_framesAnalysed = 0;

    std::vector<RunningMedianHeap> m_timeMedians;       // one per bin
    std::vector<RunningMedianHeap> m_frequencyMedians;  // one per band
    COverlapAdder m_harmonicSynthesis;
    COverlapAdder m_percussiveSynthesis;
    ChannelWorkers m_medianWorkers;
};

}  // namespace sonavex
