#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/planar_buffer.h"
#include "dsp/sample_queue.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace sonavex {

/// Rubber Band's real-time stretcher, for float planes in blocks of any length. It prints nothing,
/// and its output begins where the input does. It always holds back some thousand frames, which
/// only further input pushes out.
class RealTimeStretcher {
public:
    /// The rates at which the library works whatever the ratios. Below the lowest it divides by
    /// zero once the pitch scale is above 1, and far below it never finishes sizing its frames;
    /// above the highest its output loses the sound.
    static constexpr uint32_t kLowestWorkingRate = 6024;
    static constexpr uint32_t kHighestWorkingRate = 3'000'000;
    static constexpr bool WorksAt(uint32_t rate) {
        return rate >= kLowestWorkingRate && rate <= kHighestWorkingRate;
    }

    struct Options {
        /// Keeps the stereo image by stretching the channels as one.
        bool channelsTogether = false;
        /// Lets the library use threads of its own wherever it can.
        bool alwaysThreaded = false;
        /// Without it the first frames fade in and events shift; only of use for measurements.
        bool alignStart = true;
        double pitchScale = 1.0;
    };

    /// 1 to 8 channels.
    RealTimeStretcher(uint32_t sampleRate, std::size_t channels, const Options& options);
    ~RealTimeStretcher();

    std::size_t Channels() const { return m_output.size(); }

    /// Output length over input length, and the factor on frequencies. Both finite and positive.
    void SetTimeRatio(double ratio);
    void SetPitchScale(double scale);
    /// The input that the next step of the stretcher needs.
    std::size_t SamplesRequired() const;

    /// Takes `frames` frames from the first Channels() planes. Samples that are not finite count
    /// as silence.
    void Process(std::span<const float* const> planes, std::size_t frames);
    void ProcessMono(std::span<const float> samples);
    void ProcessSilence(std::size_t frames);

    /// The finished frames that wait to be retrieved.
    std::size_t Available() const { return m_output.front().Size(); }
    /// Moves up to `frames` of them to the first Channels() planes and returns their number.
    std::size_t Retrieve(std::span<float* const> planes, std::size_t frames);
    /// The same frames without a copy: read them, then Drop them.
    std::span<const float> Output(std::size_t channel) const { return m_output[channel].View(); }
    void Drop(std::size_t frames);

    /// Starts a new stream with the same ratios.
    void Reset();

private:
    void StartStream();
    void Feed(const float* const* planes, std::size_t frames);
    void FeedSilence(std::size_t frames);

    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    MultiChannelBuffer m_piece;
    std::vector<SampleQueue> m_output;
    bool m_alignStart;
    bool m_started = false;
    std::size_t m_framesToSkip = 0;
};

}  // namespace sonavex
