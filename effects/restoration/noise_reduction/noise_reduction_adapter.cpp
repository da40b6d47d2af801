#include "effects/restoration/noise_reduction/noise_reduction_adapter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/scratch.h"
#include "effects/restoration/noise_reduction/kv_au_nr.h"
#include "framework/buffer_sizes.h"

namespace sonavex {
namespace {

using namespace params::noise_reduction;

constexpr ParamSpec kParams[] = {
    {17, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, 0.0, 0.01, 0.0},
    {18, ValueType::kNoiseReductionMode, Display::kList, Unit::kNone, 1, 0, {}, 0},
};

constexpr uint32_t kBits = 16;
constexpr std::size_t kRoomInBlocks = 16;

/// A rate that is not listed stays as it is, for the engine to take or to refuse.
uint32_t EngineRateFor(uint32_t streamRate) {
    switch (streamRate) {
        case 8000:
        case 16000: return 32000;
        case 11025:
        case 22050:
        case 88200:
        case 176400: return 44100;
        case 24000:
        case 96000:
        case 192000: return 48000;
        default: return streamRate;
    }
}

/// One direction between the stream's rate and the engine's.
class RateConverter {
public:
    RateConverter(uint32_t channels, uint32_t fromRate, uint32_t toRate) {
        m_resampler.SetInputFormat(channels, fromRate, kBits, false);
        m_resampler.SetOutputFormat(channels, toRate, kBits, false);
        m_resampler.Init();
        // Enough to bring out the whole response to the last frame of the input.
        const double lateInputFrames = m_resampler.Delay() * fromRate / toRate;
        const std::size_t frames = static_cast<std::size_t>(std::ceil(lateInputFrames)) + 2;
        m_silence.assign(frames * channels * sizeof(int16_t), 0);
    }

    /// In output frames.
    double Delay() const { return m_resampler.Delay(); }

    /// The result lasts until the next call.
    ByteSpan Convert(ByteSpan in) {
        const WritableByteSpan out = Scratch(m_converted, m_resampler.NextOutputSize(in.size()));
        return out.first(m_resampler.Process(in, out));
    }
    /// Converts silence until all of the input so far has come out.
    ByteSpan ConvertSilence() { return Convert(m_silence); }

private:
    CPolyphaseResampler m_resampler;
    std::vector<uint8_t> m_converted;
    std::vector<uint8_t> m_silence;
};

/// An empty block ends the stream and gives back all of it; the next block begins a new one. At the
/// rates that are converted, the delay of the conversion is taken out.
class NoiseReductionAdapter final : public EffectEngine {
public:
    NoiseReductionAdapter() : EffectEngine(kParams, Samples::kInteger) {}

    HRESULT SetInputType(const AudioFormat& format) override {
        Reset();
        if (format.wBitsPerSample != kBits) return E_INVALIDARG;
        m_format = format;
        // A rate that the engine refuses shows only when a block is sent.
        m_engine.Open(format.nChannels, kBits, EngineRateFor(format.nSamplesPerSec));
        StartStream();
        return S_OK;
    }

    /// Without the fields of the extensible form.
    HRESULT GetInputType(AudioFormat& format) override {
        format = m_format;
        format.wValidBitsPerSample = 0;
        format.dwChannelMask = 0;
        format.SubFormat = {};
        return S_OK;
    }

    /// 12 ms and 20 ms, each rounded down by itself.
    HRESULT GetBufferInfo(BufferInfo& info) override {
        const auto framesIn = [this](uint64_t ms) {
            return BytesPerSecond(m_format) * ms / 1000 / m_format.nBlockAlign;
        };
        const std::size_t frames = std::max<std::size_t>(framesIn(12) + framesIn(20), 1);
        SetBufferFrames(info, m_format, frames, kRoomInBlocks * frames);
        return S_OK;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        switch (index) {
            case kStrength: return m_engine.SetLevel(ReadParam<float>(value));
            case kMode: {
                // Mode 2 again would start learning afresh.
                const auto mode = ReadParam<uint32_t>(value);
                return mode == m_engine.ModeInForce() ? S_OK : m_engine.SetMode(mode);
            }
            default: return E_INVALIDARG;
        }
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index == kStrength) return WriteParam<float>(value, m_engine.Level());
        if (index != kMode) return E_INVALIDARG;
        uint32_t mode = kNormal;
        m_engine.GetLearnState(&mode);
        return WriteParam<uint32_t>(value, mode);
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        if (!m_engine.IsOpen()) return {.result = E_FAIL, .bytes = 0, .reportsBytes = true};
        const std::size_t frames = in.size() / m_format.nBlockAlign;
        if (frames > 0) {
            if (m_ended) StartStream();
            m_owedFrames += frames;
            DeliverFromEngine(
                m_engine.ProcessBlock(ToEngine(in.first(frames * m_format.nBlockAlign))));
        } else if (m_owedFrames > 0 && !m_ended) {
            EndStream();
        }
        const std::size_t room = out.size() - out.size() % m_format.nBlockAlign;
        return BlockResult::Produced(m_undelivered.Pop(out.first(room)));
    }

    HRESULT Reset() override {
        m_toEngine.reset();
        m_toStream.reset();
        m_undelivered.Clear();
        return m_engine.Close();
    }

private:
    /// Fresh converters, whose delay the output skips.
    void StartStream() {
        m_ended = false;
        m_owedFrames = 0;
        m_lateFrames = 0;
        m_toEngine.reset();
        m_toStream.reset();
        const uint32_t streamRate = m_format.nSamplesPerSec;
        const uint32_t engineRate = EngineRateFor(streamRate);
        if (engineRate == streamRate) return;
        m_toEngine.emplace(m_format.nChannels, streamRate, engineRate);
        m_toStream.emplace(m_format.nChannels, engineRate, streamRate);
        const double late = m_toEngine->Delay() * streamRate / engineRate + m_toStream->Delay();
        m_lateFrames = static_cast<std::size_t>(std::lround(late));
    }

    void EndStream() {
        if (m_toEngine) DeliverFromEngine(m_engine.ProcessBlock(m_toEngine->ConvertSilence()));
        DeliverFromEngine(m_engine.DrainBlock());
        if (m_toStream) Deliver(m_toStream->ConvertSilence());
        m_ended = true;
    }

    ByteSpan ToEngine(ByteSpan in) { return m_toEngine ? m_toEngine->Convert(in) : in; }

    void DeliverFromEngine(std::span<const int16_t> samples) {
        const ByteSpan bytes = AsBytes(samples);
        Deliver(m_toStream ? m_toStream->Convert(bytes) : bytes);
    }

    /// Keeps what belongs to the stream, on time.
    void Deliver(ByteSpan stream) {
        const std::size_t frames = stream.size() / m_format.nBlockAlign;
        const std::size_t late = std::min(frames, m_lateFrames);
        const std::size_t kept = std::min(frames - late, m_owedFrames);
        m_lateFrames -= late;
        m_owedFrames -= kept;
        m_undelivered.Push(
            stream.subspan(late * m_format.nBlockAlign, kept * m_format.nBlockAlign));
    }

    AudioFormat m_format{};
    KvAuNR m_engine;
    std::optional<RateConverter> m_toEngine;
    std::optional<RateConverter> m_toStream;
    std::size_t m_lateFrames = 0;  // still to skip at the start of the output
    std::size_t m_owedFrames = 0;  // taken and not given yet
    bool m_ended = false;
    BasicSampleQueue<uint8_t> m_undelivered;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateNoiseReductionEngine(DSP_ID, CComLoader&) {
    return std::make_unique<NoiseReductionAdapter>();
}

}  // namespace sonavex
