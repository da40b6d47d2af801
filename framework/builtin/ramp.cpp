#include "framework/builtin/ramp.h"

#include <algorithm>

#include "framework/buffer_sizes.h"
#include "platform/numeric/simd.h"
#include "sonavex/params/ramp.h"

namespace sonavex {
namespace {

using namespace params::ramp;

constexpr std::size_t kChunkFrames = 256;

constexpr auto kRefused = OutOfRange::kRefused;

constexpr ParamSpec kPanParams[] = {
    {29, ValueType::kFloat, Display::kPlain, Unit::kNone, 1, -1, 0.01, 0, kRefused},
    {30, ValueType::kFloat, Display::kPlain, Unit::kNone, 1, -1, 0.01, 0, kRefused},
    {31, ValueType::kUint64, Display::kPlain, Unit::kBytes, UINT64_MAX, 0},
};

constexpr ParamSpec kGainParams[] = {
    {32, ValueType::kUint32, Display::kPlain, Unit::kPercent, 200, 0, 1, 100, kRefused},
    {33, ValueType::kUint32, Display::kPlain, Unit::kPercent, 200, 0, 1, 100, kRefused},
    {34, ValueType::kUint64, Display::kPlain, Unit::kBytes, UINT64_MAX, 0},
};

template <typename Codec>
void ScaleSample(const uint8_t* in, uint8_t* out, std::size_t index, float gain) {
    const auto sample = Codec::Load(in, index);
    if constexpr (Codec::kIsFloat) {
        Codec::Store(out, index, sample * gain);
    } else {
        using Product = std::conditional_t<Codec::kBits == 32, double, float>;
        Codec::Store(
            out, index,
            TruncateSaturating(static_cast<Product>(sample) * gain, Codec::kMin, Codec::kMax));
    }
}

template <typename Codec>
void Pan(std::span<const float> pans, const uint8_t* in, uint8_t* out) {
    for (std::size_t i = 0; i < pans.size(); ++i) {
        const float pan = pans[i];
        ScaleSample<Codec>(in, out, 2 * i, 1.0f - std::max(pan, 0.0f));
        ScaleSample<Codec>(in, out, 2 * i + 1, 1.0f + std::min(pan, 0.0f));
    }
}

template <typename Codec>
void Amplify(std::span<const float> gains, std::size_t channels, const uint8_t* in, uint8_t* out) {
    const auto amplify = [=](auto stride) {
        for (std::size_t i = 0; i < gains.size(); ++i) {
            const float gain = gains[i];
            for (std::size_t c = 0; c < stride; ++c)
                ScaleSample<Codec>(in, out, i * stride + c, gain);
        }
    };
    // A constant stride lets stereo vectorise.
    channels == 2 ? amplify(std::integral_constant<std::size_t, 2>{}) : amplify(channels);
}

/// The line's values from `offset` frames on, in units of `unit`.
SONAVEX_HOT_LOOP void Evaluate(RampLine line, std::size_t offset, float unit,
                               std::span<float> values) {
    const double first = line.positionFrames + static_cast<double>(offset);
    for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
        values[i] =
            (line.start + line.rise * (static_cast<float>(first + i) / line.lengthFrames)) / unit;
    }
}

}  // namespace

CRamp::CRamp(DSP_ID id)
    : EffectEngine(id == DSP_ID_PAN_RAMP ? kPanParams : kGainParams, Samples::kNative),
      m_pans(id == DSP_ID_PAN_RAMP) {}

HRESULT CRamp::CheckFormat(const AudioFormat& format) const {
    const unsigned bits = format.wBitsPerSample;
    if (!HasKnownTag(format) || (bits != 8 && bits != 16 && bits != 32) ||
        (m_pans && format.nChannels != 2)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return IsWellFormed(format, UINT16_MAX) ? S_OK : E_INVALIDARG;
}

HRESULT CRamp::SetInputType(const AudioFormat& format) {
    m_format = format;
    return S_OK;
}

HRESULT CRamp::GetBufferInfo(BufferInfo& info) {
    if (m_pans) info.flags = kStereoBufferFlags;
    SetBufferFrames(info, m_format, 0, 0);
    return S_OK;
}

HRESULT CRamp::GetParamInfo(uint32_t index, ParamInfo& info) const {
    DescribeParam(Params(), index, info);
    return S_OK;  // also past the last
}

HRESULT CRamp::SetParam(uint32_t index, const void* value) {
    if (index == kLength) m_lengthFrames = ReadParam<uint64_t>(value) / m_format.nBlockAlign;
    if (index > kEnd) return S_OK;
    if (m_pans) {
        m_pan[index] = ReadParam<float>(value);
    } else {
        m_gainPercent[index] = ReadParam<uint32_t>(value);
    }
    return S_OK;
}

HRESULT CRamp::GetParam(uint32_t index, void* value) {
    if (index == kLength) return WriteParam<uint64_t>(value, m_lengthFrames * m_format.nBlockAlign);
    if (index > kEnd) return E_INVALIDARG;
    return m_pans ? WriteParam<float>(value, m_pan[index])
                  : WriteParam<uint32_t>(value, m_gainPercent[index]);
}

BlockResult CRamp::Process(ByteSpan in, WritableByteSpan out) {
    const std::size_t frameBytes = m_format.nBlockAlign;
    const uint64_t left = m_lengthFrames - std::min(m_positionFrames, m_lengthFrames);
    const std::size_t frames = std::min<uint64_t>(in.size() / frameBytes, left);
    if (in.size() % frameBytes != 0 || out.size() < frames * frameBytes)
        return BlockResult::Failure(E_INVALIDARG);

    const RampLine line = CurrentLine();
    for (std::size_t done = 0; done < frames; done += kChunkFrames) {
        float values[kChunkFrames];
        const std::span<float> chunk(values, std::min(kChunkFrames, frames - done));
        Evaluate(line, done, m_pans ? 1.0f : 100.0f, chunk);
        VisitPcm(SampleTypeOf(m_format), [&]<typename Codec>(Codec) {
            const uint8_t* from = &in[done * frameBytes];
            uint8_t* to = &out[done * frameBytes];
            m_pans ? Pan<Codec>(chunk, from, to)
                   : Amplify<Codec>(chunk, m_format.nChannels, from, to);
        });
    }
    m_positionFrames += frames;
    return BlockResult::Produced(frames * frameBytes);
}

RampLine CRamp::CurrentLine() const {
    const float start = m_pans ? m_pan[kStart] : static_cast<float>(m_gainPercent[kStart]);
    const float end = m_pans ? m_pan[kEnd] : static_cast<float>(m_gainPercent[kEnd]);
    return {start, end - start, static_cast<double>(m_positionFrames),
            static_cast<float>(m_lengthFrames)};
}

HRESULT CRamp::Reset() {
    m_positionFrames = 0;
    return S_OK;
}

}  // namespace sonavex
