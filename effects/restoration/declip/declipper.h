#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/restoration/declip/declip_lpc.h"

namespace sonavex::declip {

/// Restores one clipped channel as a stream of frames that overlap by three quarters. Output sample
/// k belongs to input sample k, and less than a frame is held back. The level is kept: samples
/// under the threshold come out as they went in, and restored peaks may pass full scale, as float
/// allows.
class CDeclipper {
public:
    explicit CDeclipper(uint32_t sampleRate);

    std::size_t GetFrameSize() const { return m_restorer.GetFrameSize(); }
    std::size_t GetHop() const { return GetFrameSize() / 4; }

    /// The clip level. Samples count as clipped from 1 % below it.
    void SetThresholdDb(float thresholdDb);
    float GetThresholdDb() const { return m_thresholdDb; }
    void SetMinPasses(int passes) { m_restorer.SetMinPasses(passes); }

    /// Appends whole hops.
    void Process(std::span<const float> in, SampleQueue& out);
    /// Appends the rest of the stream, and is then ready for a new one.
    void Flush(SampleQueue& out);
    /// Drops the rest of the stream.
    void Reset();

private:
    void StepFrame(SampleQueue& out);

    CDeclipLpc m_restorer;
    float m_thresholdDb = 0.0f;
    float m_clipLevel = 1.0f;
    float m_threshold = 0.0f;
    SampleQueue m_input;
    std::vector<float> m_frame;
    std::vector<float> m_window;
    // Of the frames so far, from the start of the next one.
    std::vector<float> m_overlapSum;
    std::vector<float> m_windowSum;
};

}  // namespace sonavex::declip
