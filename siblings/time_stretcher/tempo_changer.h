#pragma once

#include <SoundTouch.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/pcm.h"
#include "dsp/recent_frames.h"
#include "dsp/sample_queue.h"

namespace sonavex::companion {

/// Changes the speed of interleaved audio of one format, and holds the result until it is taken.
class TempoChanger {
public:
    explicit TempoChanger(const AudioFormat& format);

    void SetSpeed(double speed, bool keepPitch);
    /// Takes the whole frames of `in`.
    void Put(ByteSpan in);
    /// Brings the stream to its exact length. What is put next starts a new one.
    void EndStream();
    /// Moves whole frames to `out` and returns their bytes.
    std::size_t Take(WritableByteSpan out);
    void Reset();

private:
    void Collect(uint64_t mostFrames);
    void Restart();

    SampleType m_type;
    std::size_t m_channels;
    std::size_t m_frameBytes;
    double m_speed = 1.0;
    soundtouch::SoundTouch m_processor;
    /// The output that the stream's input so far stands for, and the part of it that has come.
    double m_dueFrames = 0.0;
    uint64_t m_collectedFrames = 0;
    std::vector<float> m_work;
    RecentFrames m_recent;  ///< For the stream's end to mirror.
    BasicSampleQueue<uint8_t> m_output;
};

}  // namespace sonavex::companion
