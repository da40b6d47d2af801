#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/fft/beat_fft.h"
#include "dsp/sample_queue.h"

namespace sonavex::eqmatch {

/// The mean magnitude spectrum of one channel, over Hann frames of about 46 ms that overlap by
/// half.
class SpectrumAverager {
public:
    explicit SpectrumAverager(uint32_t rateHz);

    std::size_t Bins() const { return m_sum.size(); }

    void Accumulate(std::span<const float> samples);
    /// A steady sine on a bin reads its amplitude there. All zero before the first whole frame.
    std::vector<float> GetAverage() const;
    void Clear();

private:
    void AddFrame(std::span<const float> frame);

    std::size_t m_frameSize;
    std::unique_ptr<CoreBeat::IFFT> m_fft;
    SampleQueue m_pending;
    std::vector<float> m_magnitudes;
    std::vector<float> m_sum;
    int64_t m_frames = 0;
};

}  // namespace sonavex::eqmatch
