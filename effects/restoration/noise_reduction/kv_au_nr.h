#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dsp/pcm.h"
#include "dsp/sample_queue.h"
#include "effects/restoration/noise_common/overlap_framer.h"
#include "effects/restoration/noise_reduction/noise_spectral_engine.h"
#include "effects/restoration/noise_reduction/subband_processor.h"
#include "sonavex/noise_reduction_api.h"
#include "sonavex/params/noise_reduction.h"

namespace sonavex {

/// Removes stationary noise without being taught: per channel, a spectral engine watches for noise
/// and a subband processor turns its profile into gains. Output frame k belongs to input frame k.
/// Process holds back the end of the stream; DrainBlock gives it up.
class KvAuNR final : public KvAuNRAPI {
public:
    HRESULT Open(uint32_t channels, uint32_t bitsPerSample, uint32_t sampleRate) override;
    HRESULT Close() override;
    HRESULT Reset() override;
    HRESULT Process(const int16_t* input, int16_t* output, uint32_t inputBytes, uint64_t reserved,
                    uint32_t* outFrames, int64_t keyTime) override;
    HRESULT SetUseTimeStamps(uint32_t on) override;
    HRESULT Unimplemented() override { return E_FAIL; }
    HRESULT SetLevel(float level) override;
    HRESULT SetMode(uint32_t mode) override;
    HRESULT GetSubbandStatus(uint32_t* strengthBits) override;
    HRESULT GetLearnState(uint32_t* mode) override;
    HRESULT Nop() override { return S_OK; }
    HRESULT GetLatency(float* seconds) override;
    HRESULT SetKeyframes(int32_t count, const NRKeyframe* const* entries) override;
    HRESULT SetStartTime(uint64_t startTime) override;

    bool IsOpen() const { return !m_channels.empty(); }
    float Level() const { return m_level; }
    params::noise_reduction::Mode ModeInForce() const { return m_mode; }
    /// Process for an open engine, with the burst left in a buffer that lasts until the next call.
    std::span<const int16_t> ProcessBlock(ByteSpan input, int64_t keyTime = 0);
    /// Ends the stream: runs silence through until every frame taken has come out, and returns
    /// what has not been given yet, however short. The next block starts a new stream, which finds
    /// the noise estimates and settings as this one left them.
    std::span<const int16_t> DrainBlock();

private:
    using Mode = params::noise_reduction::Mode;
    /// What GetSubbandStatus tells until a level is set or a frame has run.
    static constexpr float kOpeningStrength = 0.5f;

    struct Channel {
        explicit Channel(uint32_t sampleRate) : noise(sampleRate) {}

        OverlapFramer framer{nr::kHop};
        nr::CNoiseSpectralEngine noise;
        nr::CSubbandProcessor subbands;
    };

    void FeedUpToOneFrame(ByteSpan input);
    /// The output so far, valid until the next call.
    std::span<const int16_t> TakeFinished();
    float StrengthOfNextFrame();

    std::vector<Channel> m_channels;
    uint32_t m_sampleRate = 48000;
    std::size_t m_framesToDiscard = 0;
    std::size_t m_framesTaken = 0;         // of the stream, per channel
    std::size_t m_framesEmitted = 0;       // of the stream and of the silence after it
    BasicSampleQueue<int16_t> m_finished;  // interleaved

    Mode m_mode = Mode::kNormal;
    float m_level = 0.0f;
    float m_strength = kOpeningStrength;

    std::vector<NRKeyframe> m_keyframes;
    bool m_useTimeStamps = false;
    std::optional<int64_t> m_keyPosition;
    uint64_t m_frameCounter = 0;
};

}  // namespace sonavex
