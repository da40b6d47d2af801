#include "sonavex/params/time_stretch.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dsp/convert/aligned_resampler.h"
#include "dsp/sample_queue.h"
#include "dsp/scratch.h"
#include "framework/com_loader.h"
#include "framework/hosted/engines.h"
#include "framework/hosted/hosted_object.h"
#include "sonavex/companions/classes.h"
#include "sonavex/companions/time_stretcher.h"

namespace sonavex {
namespace {

using namespace params::time_stretch;

constexpr float kMinSpeed = 0.1f;
constexpr float kMaxSpeed = 10.0f;
/// The resampler takes the speed as a ratio of rates, in thousandths.
constexpr uint32_t kSpeedSteps = 1000;

constexpr ParamSpec kParams[] = {
    {19, ValueType::kFloat, Display::kRange, Unit::kFactor, kMaxSpeed, kMinSpeed, 0.01, 1.0},
    {37, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, 1, 1},
};

/// The room to offer per byte of input: 1 / speed and a margin.
float RoomFactor(float speed) {
    if (speed > 1.0f) return std::min(1.0f / (speed - 1.0f), 1.5f);
    return speed < 1.0f ? 1.0f + 1.0f / speed : 1.0f;
}

/// Changes the speed through the stretcher, which keeps the pitch, or else by resampling.
class TimeStretchAdapter final : public EffectEngine {
public:
    explicit TimeStretchAdapter(CComLoader& loader)
        : EffectEngine(kParams, Samples::kInteger),
          mp_time_stretch(loader.Create<ITimeStretcher>(kTimeStretcherClass.clsid)) {
        constexpr uint32_t kOn = 1;
        if (mp_time_stretch) mp_time_stretch->SetParam(ITimeStretcher::kKeepPitch, &kOn);
    }

    ~TimeStretchAdapter() override {
        if (mp_time_stretch) mp_time_stretch->Reset();
    }

    HRESULT CheckFormat(const AudioFormat& format) const override {
        return mp_time_stretch ? EffectEngine::CheckFormat(format) : E_FAIL;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        m_format = format;
        m_handedOver.Clear();
        m_resampler.Init(format.nChannels, ResamplerInputRate(), kSpeedSteps, format.wBitsPerSample,
                         false);
        return mp_time_stretch->SetInputFormat(&format);
    }

    HRESULT GetInputType(AudioFormat& format) override {
        return mp_time_stretch->GetInputFormat(&format);
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        const HRESULT result = QueryBufferSizes(*mp_time_stretch, info);
        info.outBytes = TruncateSaturating(static_cast<float>(info.inBytes) * RoomFactor(m_speed),
                                           0, INT32_MAX);
        if (info.outAlign > 0) info.outBytes -= info.outBytes % info.outAlign;
        return result;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (index == kSpeedRatio) return SetSpeed(ReadParam<float>(value));
        if (index != kKeepPitch) return E_INVALIDARG;
        const bool keepPitch = ReadParam<bool>(value);
        if (keepPitch && !StretcherTakes(m_speed)) return E_INVALIDARG;
        if (keepPitch != m_time_stretch_keep_pitch) HandOver();
        m_time_stretch_keep_pitch = keepPitch;
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index == kSpeedRatio) return WriteParam<float>(value, m_speed);
        return index == kKeepPitch ? WriteParam<bool>(value, m_time_stretch_keep_pitch)
                                   : E_INVALIDARG;
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        if (!m_handedOver.Empty()) return ProcessAfterHandOver(in, out);
        return m_time_stretch_keep_pitch ? ProcessThrough(*mp_time_stretch, in, out)
                                         : Resample(in, out);
    }

    /// The resampler keeps its history, but drops what it holds of the stream before.
    HRESULT Reset() override {
        if (!mp_time_stretch) return E_FAIL;
        mp_time_stretch->Reset();
        m_resampler.StartStream();
        m_handedOver.Clear();
        return S_OK;
    }

private:
    bool StretcherTakes(float speed) const {
        std::array range{0.5f, 2.0f};
        mp_time_stretch->GetParamRange(ITimeStretcher::kSpeedRange, range.data());
        return speed >= range[0] && speed <= range[1];
    }

    HRESULT SetSpeed(float speed) {
        const bool inRange = speed >= kMinSpeed && speed <= kMaxSpeed;
        if (!inRange || (m_time_stretch_keep_pitch && !StretcherTakes(speed))) return E_INVALIDARG;
        if (speed == m_speed) return S_OK;
        m_speed = speed;
        mp_time_stretch->SetParam(ITimeStretcher::kSpeed, &m_speed);
        m_resampler.Retune(ResamplerInputRate(), kSpeedSteps);
        return S_OK;
    }

    uint32_t ResamplerInputRate() const { return static_cast<uint32_t>(m_speed * kSpeedSteps); }

    // An empty block ends the stream with what the resampler's filters still hold.
    BlockResult Resample(ByteSpan in, WritableByteSpan out) {
        in = in.first(in.size() - in.size() % m_format.nBlockAlign);
        if (in.empty()) {
            if (out.size() < m_resampler.FinishSize()) return BlockResult::Failure(E_INVALIDARG);
            return BlockResult::Produced(m_resampler.Finish(out));
        }
        if (out.size() < m_resampler.NextOutputSize(in.size()))
            return BlockResult::Failure(E_INVALIDARG);
        if (in.data() == out.data()) {
            m_savedInput.assign(in.begin(), in.end());
            in = m_savedInput;
        }
        return BlockResult::Produced(m_resampler.Process(in, out));
    }

    // The way that the stream leaves ends its part of it, as an empty block would, and what that
    // gives comes out before anything of the new way. So the stream keeps all of its frames.
    void HandOver() {
        if (m_time_stretch_keep_pitch) {
            for (;;) {
                const WritableByteSpan room = m_handedOver.Extend(kHandOverChunkBytes);
                const BlockResult ended =
                    ProcessThrough(*mp_time_stretch, ByteSpan(room.data(), 0), room);
                m_handedOver.DropBack(room.size() - (ended.reportsBytes ? ended.bytes : 0));
                if (ended.bytes == 0) break;
            }
        } else {
            m_resampler.Finish(m_handedOver.Extend(m_resampler.FinishSize()));
        }
        // Room for the output of a preferred block on either way, so that the blocks that give
        // out what was handed over allocate nothing.
        BufferInfo sizes{};
        if (Succeeded(QueryBufferSizes(*mp_time_stretch, sizes))) {
            const std::size_t roomBytes = std::max<std::size_t>(
                2 * sizes.outBytes, m_resampler.NextOutputSize(sizes.inBytes));
            m_handOverScratch.reserve(roomBytes);
            m_savedInput.reserve(sizes.inBytes);
        }
    }

    /// What was handed over comes first; the block's own output queues behind it.
    BlockResult ProcessAfterHandOver(ByteSpan in, WritableByteSpan out) {
        if (in.data() == out.data()) {
            m_savedInput.assign(in.begin(), in.end());
            in = m_savedInput;
        }
        // The stretcher queues what does not fit; the resampler needs room for all.
        const std::size_t roomBytes = m_time_stretch_keep_pitch ? out.size()
                                      : in.size() < m_format.nBlockAlign
                                          ? m_resampler.FinishSize()
                                          : m_resampler.NextOutputSize(in.size());
        const WritableByteSpan room = Scratch(m_handOverScratch, roomBytes);
        const BlockResult block = m_time_stretch_keep_pitch
                                      ? ProcessThrough(*mp_time_stretch, in, room)
                                      : Resample(in, room);
        if (Failed(block.result)) return block;
        m_handedOver.Push(room.first(block.bytes));
        const std::size_t whole = out.size() - out.size() % m_format.nBlockAlign;
        return BlockResult::Produced(m_handedOver.Pop(out.first(whole)));
    }

    /// Steps in which the stretcher's end is taken.
    static constexpr std::size_t kHandOverChunkBytes = std::size_t{1} << 16;

    ComPtr<ITimeStretcher> mp_time_stretch;
    AlignedResampler m_resampler;
    bool m_time_stretch_keep_pitch = true;
    float m_speed = 1.0f;
    AudioFormat m_format{};
    std::vector<uint8_t> m_savedInput;
    /// The end of the way that the stream left, still to be given.
    BasicSampleQueue<uint8_t> m_handedOver;
    std::vector<uint8_t> m_handOverScratch;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateTimeStretchEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<TimeStretchAdapter>(loader);
}

}  // namespace sonavex
