#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/pcm.h"
#include "dsp/sample_queue.h"
#include "effects/restoration/declick/band_limit_stage.h"
#include "effects/restoration/declick/click_detector.h"
#include "effects/restoration/declick/spline_repair.h"

namespace sonavex::declick {

/// De-clicks interleaved PCM at 16-bit precision. Clicks are found in a mono mix and repaired in
/// every channel from the samples of the same call; then all is low-passed to the bandwidth that
/// the analysis saw. Up to 95 frames are held back.
class CAudioAnalyzer {
public:
    using ByteQueue = BasicSampleQueue<uint8_t>;

    /// Starts a stream of 1 to 8 channels at 2 Hz or more. The parameter survives.
    void Init(std::size_t channels, SampleType type, uint32_t sampleRate);

    /// 0 to 100; higher finds more. May be read while another thread processes.
    void SetParam(uint32_t param) { m_param = param; }
    uint32_t GetParam() const { return m_param; }

    /// Appends to `out` in the stream's own width. Less than a frame ends the stream.
    void Process(ByteSpan in, ByteQueue& out);

private:
    /// In blocks, from the start of the work arrays.
    struct ClickRegion {
        int start;
        int end;
    };

    struct Channel {
        SampleQueue staged;
        CBandLimitStage stage;
        std::span<const float> rendered;
    };

    std::size_t Staged() const { return m_channels.front().staged.Size(); }
    float Sensitivity() const { return 6.0f - static_cast<float>(m_param) / 100.0f * 2.0f; }

    void Stage(ByteSpan in, std::size_t frames);
    void Analyze(std::size_t frames);
    void GroupClicks(int blocksBefore);
    void SelectFilter(uint32_t bandwidthKhz);
    void RepairAndRender(Channel& channel, std::size_t length);
    void EndStream();
    void Write(ByteQueue& out) const;

    std::atomic<uint32_t> m_param = 50;
    SampleType m_type = SampleType::kInt16;
    uint32_t m_rate = 0;
    std::vector<Channel> m_channels;

    ClickDetector m_detector;
    std::vector<ClickRegion> m_regions;
    SplineRepair m_spline;
    std::vector<float> m_mono;
    std::vector<float> m_work;
};

}  // namespace sonavex::declick
