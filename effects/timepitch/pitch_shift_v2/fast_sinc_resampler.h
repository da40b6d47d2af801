#pragma once

#include <memory>
#include <span>

#include "dsp/sample_queue.h"

struct SRC_STATE_tag;

namespace sonavex {

/// libsamplerate's fastest sinc converter, for one channel. It adds no time offset, and holds back
/// a few dozen samples.
class FastSincResampler {
public:
    FastSincResampler();

    /// Output rate over input rate, within 1/256..256. It applies at once, without a glide.
    void SetRatio(double ratio);
    void Process(std::span<const float> in, SampleQueue& out);
    void Reset();

private:
    std::unique_ptr<SRC_STATE_tag, SRC_STATE_tag* (*)(SRC_STATE_tag*)> m_state;
    double m_ratio = 1.0;
};

}  // namespace sonavex
