#include "tests/support/call_sequence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "driver/error.h"
#include "driver/param_text.h"
#include "sonavex/params/curve.h"

namespace sonavex::test {
namespace {

using enum ParamValueType;

constexpr uint32_t kRates[] = {8000,   48000, 44100, 16000, 22050, 32000, 11025, 96000,
                               192000, 0,     1,     63,    200,   7919,  384000};
constexpr uint32_t kChannels[] = {2, 1, 2, 1, 3, 4, 5, 6, 7, 8, 9, 0};
constexpr uint32_t kWidths[] = {16, 16, 8, 24, 32, 0, 20, 64};
constexpr std::size_t kFrameCounts[] = {0, 1, 2, 31, 480, 1000, 1024, 4096, 9600};
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kWildValues[] = {0.0f,   -1.0f,     1.0f,       1e-40f, 1e30f,
                                 -1e30f, kInfinity, -kInfinity, NAN};

/// Samples that one script may send, so that the slowest effect still answers in seconds.
constexpr std::size_t kSampleBudget = 200000;

class Caller {
public:
    Caller(IEffectInstance& effect, std::span<const uint8_t> script)
        : m_effect(effect), m_choices(script) {}

    void Run() {
        while (!m_choices.Empty()) {
            switch (m_choices.Below(12)) {
                case 0: SetFormat(); break;
                case 1: m_effect.Reset(); break;
                case 2: Query(); break;
                case 3: GetParam(); break;
                case 4:
                case 5:
                case 6: SetParam(); break;
                default: Process();
            }
        }
    }

private:
    AudioFormat AnyFormat() {
        const uint32_t rate = m_choices.OneOf(kRates);
        const uint32_t channels = m_choices.OneOf(kChannels);
        AudioFormat format = m_choices.Below(3) < 2
                                 ? FloatFormat(rate, channels)
                                 : PcmFormat(rate, channels, m_choices.OneOf(kWidths));
        switch (m_choices.Below(24)) {
            case 1: format.nAvgBytesPerSec = 0; break;
            case 2: format.nBlockAlign = m_choices.Any<uint8_t>(); break;
            case 3: format.wFormatTag = m_choices.Any<uint8_t>(); break;
            case 4:
                format.SubFormat = IsFloatFormat(format) ? kSubFormatFloat : kSubFormatPcm;
                format.wFormatTag = kFormatTagExtensible;
                format.cbSize = 22;
                format.dwChannelMask = m_choices.Any<uint16_t>();
                break;
            default: break;
        }
        return format;
    }

    void SetFormat() {
        const AudioFormat format = AnyFormat();
        if (Succeeded(m_effect.SetInputType(&format))) m_format = format;
    }

    void Query() {
        AudioFormat format{};
        BufferInfo info{};
        uint32_t count = 0;
        m_effect.GetInputType(&format);
        m_effect.GetBufferInfo(&info);
        m_effect.GetParamCount(&count);
        m_effect.QueryParamFlag(&count);
    }

    /// Usually an index that exists.
    uint32_t AnyIndex(ParamInfo& info) {
        uint32_t count = 0;
        m_effect.GetParamCount(&count);
        const uint32_t index = m_choices.Below(count + 1);
        if (index == count || Failed(m_effect.GetParamInfo(index, &info)))
            info = {.valueType = kInt32};
        return index;
    }

    ParamSlot AnyNumber(const ParamInfo& info) {
        const host::ParamRange range = host::RangeOf(info).value_or(host::ParamRange{0, 3});
        switch (m_choices.Below(8)) {
            case 0: return info.min;
            case 1: return info.max;
            case 2: return m_choices.Any<ParamSlot>();
            case 3: {
                const float wild = m_choices.OneOf(kWildValues);
                return host::FromNumber(info, wild);
            }
            default:
                return host::FromNumber(
                    info, range.min + (range.max - range.min) * m_choices.Below(256) / 255);
        }
    }

    void SetParam() {
        ParamInfo info{};
        const uint32_t index = AnyIndex(info);
        if (m_effect.GetEffectId() == DSP_ID_FORMAT_CONVERSION) {  // every index takes a format
            const AudioFormat format = AnyFormat();
            m_effect.SetParam(index, &format);
        } else if (host::IsNumber(info)) {
            const ParamSlot value = AnyNumber(info);
            m_effect.SetParam(index, &value);
        } else if (info.valueType == kSelection) {
            const uint64_t start = m_choices.Below(5000);
            const uint64_t length = m_choices.Below(65536);
            const params::Selection selection{start + length + m_choices.Below(5000), start, length,
                                              start + m_choices.Below(3) * length / 3};
            m_effect.SetParam(index, &selection);
        } else if (info.valueType == kCurvePoints) {
            SetPoints(index);
        }
    }

    void SetPoints(uint32_t index) {
        std::vector<float> x(1 + m_choices.Below(6)), y(x.size());
        for (float& place : x) place = static_cast<float>(m_choices.Below(5)) / 4;
        for (float& value : y)
            value = m_choices.Below(8) == 0 ? m_choices.OneOf(kWildValues)
                                            : m_choices.Any<int8_t>() / 100.0f;
        std::ranges::sort(x);
        const params::CurvePoints points{static_cast<int32_t>(x.size()), x.data(), y.data()};
        m_effect.SetParam(index, &points);
    }

    void GetParam() {
        ParamInfo info{};
        const uint32_t index = AnyIndex(info);
        // Times and hum levels may come back as lists.
        const bool isSmall = (host::IsNumber(info) && info.valueType != kTimesMs) ||
                             info.valueType == kAudioFormat ||
                             (info.valueType >= kSelection && info.valueType <= kCurvePoints);
        std::vector<uint8_t> value(sizeof(AudioFormat));
        if (isSmall) m_effect.GetParam(index, value.data());
        if (info.valueType == kCurveView) ViewCurve(index);
    }

    void ViewCurve(uint32_t index) {
        const auto anyEdge = [this] {
            return m_choices.Below(8) == 0 ? m_choices.OneOf(kWildValues)
                                           : m_choices.Any<int8_t>() / 64.0f;
        };
        std::vector<float> values(m_choices.Below(40));
        params::CurveView view{.count = static_cast<int32_t>(values.size()),
                               .height = m_choices.Any<int8_t>(),
                               .start = anyEdge(),
                               .span = anyEdge(),
                               .low = anyEdge(),
                               .viewSpan = anyEdge(),
                               .values = values.data()};
        m_effect.GetParam(index, &view);
    }

    std::vector<uint8_t> AnySamples(std::size_t bytes) {
        std::vector<uint8_t> samples(bytes);
        samples.reserve(1);
        const uint32_t kind = m_choices.Below(6);
        const float wild = m_choices.OneOf(kWildValues);
        for (std::size_t i = 0; i + sizeof(float) <= bytes && kind != 0; i += sizeof(float)) {
            m_noise = m_noise * 1664525 + 1013904223;
            float sample = static_cast<float>(static_cast<int32_t>(m_noise)) * 0x1p-33f;
            if (kind == 1 || (kind == 2 && m_noise >> 26 == 0)) sample = wild;
            std::memcpy(&samples[i], &sample, sizeof(sample));
        }
        return samples;
    }

    void Process() {
        const std::size_t channels = m_format.nChannels;
        const std::size_t frames =
            std::min(m_choices.OneOf(kFrameCounts), m_samplesLeft / channels);
        m_samplesLeft -= frames * channels;
        const std::size_t inBytes =
            frames * m_format.nBlockAlign + (m_choices.Below(16) == 1 ? 1 : 0);
        BufferInfo info{};
        m_effect.GetBufferInfo(&info);
        const std::size_t rooms[] = {inBytes, 4 * inBytes + 4096, std::min(info.outBytes, 1u << 20),
                                     inBytes / 2, 0};
        const std::size_t room = m_choices.OneOf(rooms);

        auto outBytes = static_cast<int32_t>(room);
        const HRESULT result = m_choices.Below(3) == 0 ? ProcessInterleaved(inBytes, outBytes)
                                                       : ProcessPlanes(inBytes, outBytes);
        if (Succeeded(result) && (outBytes < 0 || static_cast<std::size_t>(outBytes) > room)) {
            throw host::Error("the effect reports more than the room");
        }
    }

    HRESULT ProcessInterleaved(std::size_t inBytes, int32_t& outBytes) {
        const std::vector<uint8_t> in = AnySamples(inBytes);
        std::vector<uint8_t> out = AnySamples(outBytes);
        return m_effect.ProcessData(in.data(), static_cast<int32_t>(inBytes), out.data(),
                                    &outBytes);
    }

    HRESULT ProcessPlanes(std::size_t inBytes, int32_t& outBytes) {
        const std::size_t channels = m_format.nChannels;
        // Effects that change the channel count get planes for any count.
        const bool remixes = m_effect.GetEffectId() == DSP_ID_FORMAT_CONVERSION ||
                             m_effect.GetEffectId() == DSP_ID_UPMIX;
        std::vector<std::vector<uint8_t>> storage;
        const auto makePlanes = [&](std::size_t count, std::size_t bytes) {
            std::vector<uint8_t*> planes(count);
            for (uint8_t*& plane : planes) plane = storage.emplace_back(AnySamples(bytes)).data();
            return planes;
        };
        // The ducking analysis reads planes as floats, whatever the format says.
        const std::size_t planeBytes = m_effect.GetEffectId() == DSP_ID_DUCKING
                                           ? inBytes / m_format.nBlockAlign * sizeof(float)
                                           : inBytes / channels;
        const std::vector<uint8_t*> in = makePlanes(channels, planeBytes);
        const std::vector<uint8_t*> out =
            remixes ? makePlanes(8, outBytes) : makePlanes(channels, outBytes / channels);
        return m_effect.ProcessPlanar(in.data(), static_cast<uint32_t>(inBytes), out.data(),
                                      &outBytes);
    }

    IEffectInstance& m_effect;
    Choices m_choices;
    AudioFormat m_format = FloatFormat(48000, 2);  // the last one accepted
    std::size_t m_samplesLeft = kSampleBudget;
    uint32_t m_noise = 1;
};

}  // namespace

void RunCallSequence(const host::Library& library, DSP_ID id, std::span<const uint8_t> script) {
    Caller(*library.CreateEffect(id), script).Run();
}

}  // namespace sonavex::test
