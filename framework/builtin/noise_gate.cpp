#include "framework/builtin/noise_gate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/decibels.h"
#include "framework/buffer_sizes.h"
#include "sonavex/params/noise_gate.h"

namespace sonavex {
namespace {

using namespace params::noise_gate;
using FloatPcm = Pcm<SampleType::kFloat>;

constexpr float kHysteresisDb = 3.0f;  // keeps a level near the threshold from chattering
constexpr uint32_t kBlocksPerSecond = 100;

constexpr ParamSpec kParams[] = {
    {43, ValueType::kFloat, Display::kFader, Unit::kDecibels, 0, -120, 0.1, -20},
    {44, ValueType::kInt32, Display::kRange, Unit::kMilliseconds, 2000, 0, 1, 50},
    {45, ValueType::kInt32, Display::kRange, Unit::kMilliseconds, 2000, 0, 1, 150},
    {46, ValueType::kInt32, Display::kRange, Unit::kMilliseconds, 2000, 0, 1, 100},
    {95, ValueType::kInt32, Display::kList, Unit::kNone, 4, 0, {}, 0},
};

/// From preset 1 on.
constexpr CNoiseGate::Settings kPresets[] = {
    {-20.0f, 3, 100, 250},
    {-60.0f, 10, 500, 500},
    {-30.0f, 1, 500, 500},
    {-6.0f, 1, 300, 1000},
};

float PeakOf(ByteSpan samples) {
    float peak = 0.0f;
    for (std::size_t i = 0; i < samples.size() / sizeof(float); ++i)
        peak = std::max(peak, std::abs(FloatPcm::Load(samples.data(), i)));
    return peak;
}

}  // namespace

CNoiseGate::CNoiseGate() : EffectEngine(kParams, Samples::kNative) {}

HRESULT CNoiseGate::CheckFormat(const AudioFormat& format) const {
    if (!IsFloatFormat(format)) return VFW_E_TYPE_NOT_ACCEPTED;
    return IsWellFormed(format, UINT16_MAX) ? S_OK : E_INVALIDARG;
}

HRESULT CNoiseGate::SetInputType(const AudioFormat& format) {
    m_format = format;
    m_blockFrames =
        std::max<std::size_t>(BytesPerSecond(format) / kBlocksPerSecond / format.nBlockAlign, 1);
    return S_OK;
}

HRESULT CNoiseGate::GetBufferInfo(BufferInfo& info) {
    info.inBytes = info.outBytes = info.inAlign = info.outAlign =
        BlockBytes(m_format, m_blockFrames);
    return S_OK;
}

HRESULT CNoiseGate::SetParam(uint32_t index, const void* value) {
    if (index > kPreset) return S_OK;  // a value that is not taken is not reported either
    const auto number = ReadParam<uint32_t>(value);
    switch (index) {
        case kThreshold:
            if (!std::isfinite(ReadParam<float>(value))) return S_OK;
            m_settings.thresholdDb = ReadParam<float>(value);
            break;
        case kAttack: m_settings.attackMs = number; break;
        case kRelease: m_settings.releaseMs = number; break;
        case kHold: m_settings.holdMs = number; break;
        default:
            m_preset.Select(number, kPresets,
                            [this](const Settings& preset) { m_settings = preset; });
            return S_OK;
    }
    m_preset.Forget();
    return S_OK;
}

HRESULT CNoiseGate::GetParam(uint32_t index, void* value) {
    switch (index) {
        case kThreshold: return WriteParam<float>(value, m_settings.thresholdDb);
        case kAttack: return WriteParam<uint32_t>(value, m_settings.attackMs);
        case kRelease: return WriteParam<uint32_t>(value, m_settings.releaseMs);
        case kHold: return WriteParam<uint32_t>(value, m_settings.holdMs);
        case kPreset: return WriteParam<uint32_t>(value, m_preset.Number());
        default: return E_INVALIDARG;
    }
}

HRESULT CNoiseGate::Reset() {
    Enter(State::kClosed);
    return S_OK;
}

BlockResult CNoiseGate::Process(ByteSpan in, WritableByteSpan out) {
    const std::size_t blockBytes = m_blockFrames * m_format.nBlockAlign;
    if (in.size() % m_format.nBlockAlign != 0 || in.size() < blockBytes || out.size() < in.size()) {
        return BlockResult::Failure(E_INVALIDARG);
    }
    const float openLevel = DbToGain(m_settings.thresholdDb);
    const float closeLevel = DbToGain(m_settings.thresholdDb - kHysteresisDb);
    for (std::size_t at = 0; at < in.size(); at += blockBytes) {
        const ByteSpan block = in.subspan(at, std::min(blockBytes, in.size() - at));
        if (block.size() == blockBytes) {  // a shorter rest is not measured
            const float peak = PeakOf(block);
            FollowLevel(peak >= openLevel, peak <= closeLevel);
        }
        LeaveExpiredState();
        Gate(block, &out[at]);
    }
    return BlockResult::Produced(in.size());
}

void CNoiseGate::FollowLevel(bool isLoud, bool isQuiet) {
    if (isLoud) {
        if (m_state == State::kClosed || m_state == State::kRelease) Enter(State::kAttack);
        if (m_state == State::kHold) Enter(State::kOpen);
    } else if (isQuiet) {
        if (m_state == State::kAttack) Enter(State::kRelease);
        if (m_state == State::kOpen) Enter(State::kHold);
    }
}

void CNoiseGate::Enter(State state) {
    m_state = state;
    m_framesInState = 0;
}

void CNoiseGate::LeaveExpiredState() {
    const auto hasExpired = [this](State state, uint32_t milliseconds) {
        return m_state == state && m_framesInState >= FramesOf(milliseconds);
    };
    if (hasExpired(State::kAttack, m_settings.attackMs)) Enter(State::kOpen);
    if (hasExpired(State::kHold, m_settings.holdMs)) Enter(State::kRelease);
    if (hasExpired(State::kRelease, m_settings.releaseMs)) Enter(State::kClosed);
}

void CNoiseGate::Gate(ByteSpan in, uint8_t* out) {
    const std::size_t channels = m_format.nChannels;
    const std::size_t frames = in.size() / m_format.nBlockAlign;
    const uint64_t first = m_framesInState;
    m_framesInState += frames;
    if (m_state == State::kClosed) {
        std::memset(out, 0, in.size());
    } else if (m_state == State::kOpen || m_state == State::kHold) {
        std::memmove(out, in.data(), in.size());
    } else {
        const bool opens = m_state == State::kAttack;
        const float step =
            1.0f / static_cast<float>(FramesOf(opens ? m_settings.attackMs : m_settings.releaseMs));
        for (std::size_t i = 0; i < frames; ++i) {
            const float progress = std::min(1.0f, std::sqrt(static_cast<float>(first + i) * step));
            const float gain = opens ? progress : 1.0f - progress;
            for (std::size_t at = i * channels; at < (i + 1) * channels; ++at)
                FloatPcm::Store(out, at, FloatPcm::Load(in.data(), at) * gain);
        }
    }
}

uint64_t CNoiseGate::FramesOf(uint32_t milliseconds) const {
    return uint64_t{m_format.nSamplesPerSec} * milliseconds / 1000;
}

}  // namespace sonavex
