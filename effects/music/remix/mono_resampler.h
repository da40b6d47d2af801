#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "dsp/sample_queue.h"

struct SRC_STATE_tag;

namespace sonavex::remix {

/// libsamplerate's best sinc converter for one channel. Input that the converter has not taken yet
/// is held here for the next call.
///
/// Once a call has passed the end of the input, the converter gives nothing more until Reset.
class CMonoResampler {
public:
    CMonoResampler();

    /// Output rate over input rate; libsamplerate takes 1/256..256.
    void SetRatio(float ratio) { m_ratio = ratio; }
    float GetRatio() const { return m_ratio; }

    /// Appends `in` to what is held, converts as much as fits into `out` and answers the samples
    /// written. After a converter error, which only a ratio out of range gives, nothing is written
    /// and what was held is dropped.
    std::size_t Process(std::span<const float> in, std::span<float> out, bool endOfInput);
    /// Forgets what is held and makes the converter usable again after the end of an input.
    void Reset();

private:
    std::unique_ptr<SRC_STATE_tag, SRC_STATE_tag* (*)(SRC_STATE_tag*)> m_state;
    SampleQueue m_held;
    float m_ratio = 1.0f;
};

}  // namespace sonavex::remix
