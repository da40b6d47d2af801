/*
 * Adapts the beat engine to the effect interface: it checks the format, passes sample blocks on
 * and answers parameter reads with the hits found. SetInputType must succeed before data is
 * accepted, because it sets up the engine and stores the format whose rate later turns sample
 * positions into milliseconds. Both processing calls end in Analyse, the planar one after
 * interleaving its planes. Reading the beat times also removes them from the engine, so each hit
 * is reported once.
 */
#include "effects/music/beat_detection_v2/beat_detection_v2_wrapper.h"

#include <algorithm>
#include <cstring>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "framework/buffer_sizes.h"
#include "framework/param_table.h"
#include "sonavex/params/beat_detection_v2.h"

namespace sonavex {
namespace {

using namespace params::beat_detection_v2;

// GetParamCount and GetParamInfo read this table, while SetParam and GetParam switch on the index
// themselves, so a new row also needs a case in both.
constexpr ParamSpec kParams[] = {
    {225, ValueType::kNone, Display::kHidden, Unit::kNone},
    {226, ValueType::kInt32, Display::kHidden, Unit::kNone},
    {227, ValueType::kTimesMs, Display::kHidden, Unit::kMilliseconds},
};

/// The engine mixes any number of channels.
constexpr std::size_t kAnyChannelCount = UINT16_MAX;

/// Its preferred block of half a second.
constexpr double kHeldSeconds = 0.5;

}  // namespace

BeatDetectionv2Wrapper::BeatDetectionv2Wrapper()
    : CAFxInst(DSP_ID_BEAT_DETECTION_V2), m_engine(CoreBeat::CreateCoreBeat()) {}

HRESULT BeatDetectionv2Wrapper::SetInputType(const AudioFormat* format) {
    const CAutoLock lock(m_lock);
    if (!HasConsistentLayout(*format, kAnyChannelCount) || !FitsInMemory(*format, kHeldSeconds))
        return E_INVALIDARG;
    // The engine leaves its state alone when it refuses, and the members below change only after
    // it has accepted, so both sides keep the same earlier format.
    const int32_t code = m_engine->Init(static_cast<int32_t>(format->nSamplesPerSec),
                                        format->wBitsPerSample, format->nChannels);
    if (code != CoreBeat::kOk) return E_FAIL;
    m_inputFormat = *format;
    m_initialised = true;
    return S_OK;
}

HRESULT BeatDetectionv2Wrapper::GetInputType(AudioFormat*) {
    return S_FALSE;
}

HRESULT BeatDetectionv2Wrapper::GetBufferInfo(BufferInfo* info) {
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    SetAnalysisBufferInfo(*info, m_inputFormat);
    return S_OK;
}

HRESULT BeatDetectionv2Wrapper::GetParamCount(uint32_t* count) {
    *count = std::size(kParams);
    return S_OK;
}

HRESULT BeatDetectionv2Wrapper::GetParamInfo(uint32_t index, ParamInfo* info) {
    return DescribeParam(kParams, index, *info);
}

// The value is ignored: naming the reset parameter is enough to trigger it. The count and the
// times can only be read.
HRESULT BeatDetectionv2Wrapper::SetParam(uint32_t index, const void*) {
    const CAutoLock lock(m_lock);
    switch (index) {
        case kReset: m_engine->Reset(); return S_OK;
        case kBeatCount:
        case kBeatTimes: return E_UNEXPECTED;
        default: return E_INVALIDARG;
    }
}

HRESULT BeatDetectionv2Wrapper::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kReset: return E_UNEXPECTED;
        case kBeatCount: return WriteParam<int32_t>(value, ReadyCount());
        case kBeatTimes: return TakeBeatTimes(static_cast<int64_t*>(value));
        default: return E_INVALIDARG;
    }
}

// Without a count argument the engine hands out nothing, so this only looks and removes no hit.
int32_t BeatDetectionv2Wrapper::ReadyCount() {
    int32_t ready = 0;
    m_engine->GetResult(nullptr, nullptr, nullptr, nullptr, &ready);
    return ready;
}

// The array must have room for every hit that is ready at this call, since no size comes with it.
// With none ready it stays untouched.
HRESULT BeatDetectionv2Wrapper::TakeBeatTimes(int64_t* timesMs) {
    int32_t count = ReadyCount();
    if (count == 0) return S_OK;
    // The host's array need not be aligned.
    std::vector<int64_t> positions(static_cast<std::size_t>(count));
    m_engine->GetResult(positions.data(), nullptr, nullptr, &count, nullptr);
    const double rate = m_inputFormat.nSamplesPerSec;
    for (int32_t i = 0; i < count; ++i) {
        // Fractions of a millisecond are cut off: position 67584 at 44100 Hz is 1532.5 ms and
        // gives 1532.
        const auto ms = static_cast<int64_t>(static_cast<double>(positions[i]) / rate * 1000.0);
        std::memcpy(timesMs + i, &ms, sizeof(ms));
    }
    return S_OK;
}

HRESULT BeatDetectionv2Wrapper::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t*,
                                            int32_t*) {
    const CAutoLock lock(m_lock);
    return Analyse(in, inBytes);
}

// Expects the caller to hold m_lock. A null block goes through to the engine, which takes it as
// the end of the stream.
HRESULT BeatDetectionv2Wrapper::Analyse(const uint8_t* in, int32_t inBytes) {
    if (!m_initialised) return E_FAIL;
    return m_engine->Process(in, inBytes) == CoreBeat::kOk ? S_OK : E_FAIL;
}

HRESULT BeatDetectionv2Wrapper::Reset() {
    const CAutoLock lock(m_lock);
    return S_OK;
}

HRESULT BeatDetectionv2Wrapper::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                              uint8_t* const*, int32_t*) {
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (inBytes > INT32_MAX) return E_FAIL;  // the engine's answer to a negative count
    const std::size_t channels = m_inputFormat.nChannels;
    const std::size_t width = m_inputFormat.wBitsPerSample / 8;
    // inBytes counts the bytes of all planes together: 4096 bytes of 16-bit stereo are 1024
    // frames, or 2048 bytes in each plane.
    const std::size_t frames = inBytes / m_inputFormat.nBlockAlign;
    if (frames == 0) return S_OK;
    if (!HasPlanes(inPlanes, channels)) return E_POINTER;

    // The buffer only grows, so blocks of a steady size allocate once.
    if (m_interleaved.size() < inBytes) m_interleaved.resize(inBytes);
    InterleavePlanes({inPlanes, channels}, width, frames, m_interleaved.data());
    return Analyse(m_interleaved.data(), static_cast<int32_t>(inBytes));
}

}  // namespace sonavex
