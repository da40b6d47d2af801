/*
 * Measures how loud the incoming audio is and answers queries with the time ranges in which it is
 * loud. Interleaved input goes through AccumulateInterleaved and planar input through
 * ProcessBlock, both into m_meter. Reset ends the pass and adds its windows to m_endedPasses, and
 * only ended passes count in the results. Reading kSegmentCount computes m_segments and reading
 * kSegments copies that stored list, so the count has to be read first, and again after a new pass
 * or sensitivity.
 */
#include "effects/dynamics/ducking/audio_ducking.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dsp/pcm.h"
#include "effects/dynamics/rate_limits.h"
#include "sonavex/params/ducking.h"

namespace sonavex {
namespace {

using namespace params::ducking;
using ducking::kMaxSensitivity;

constexpr ParamSpec kParams[] = {
    {187, ValueType::kTimesMs, Display::kHidden, Unit::kMilliseconds, INT64_MAX, 0, 1, 0},
    {188, ValueType::kInt32, Display::kRange, Unit::kNone, kMaxSensitivity, 0, 1, 0},
    {189, ValueType::kInt32, Display::kHidden, Unit::kNone, INT32_MAX, 0, 1, 0},
    {190, ValueType::kDuckingSegments, Display::kHidden, Unit::kRecord},
};

/// A format without an extension may end after its size field.
AudioFormat ReadFormat(const void* source) {
    AudioFormat format{};
    // This first part includes cbSize, so the size of the extension is known before anything
    // beyond is read. Without an extension the remaining fields stay zero.
    std::memcpy(&format, source, offsetof(AudioFormat, wValidBitsPerSample));
    if (format.cbSize != 0) std::memcpy(&format, source, sizeof(format));
    return format;
}

/// Its preferred block of half a second.
constexpr double kHeldSeconds = 0.5;

}  // namespace

AudioDucking::AudioDucking() : PlanarEffect(DSP_ID_DUCKING, {.params = kParams}) {}

HRESULT AudioDucking::SetInputType(const AudioFormat* format) {
    const AudioFormat offered = ReadFormat(format);
    if (!IsWellFormed(offered) || offered.nSamplesPerSec < dynamics::kLowestRateHz ||
        !FitsInMemory(offered, kHeldSeconds)) {
        return E_INVALIDARG;
    }
    const CAutoLock lock(m_lock);
    m_inputFormat = offered;
    // Drops a window in progress, since frames counted at the old rate cannot be completed at the
    // new one. Finished windows and ended passes stay.
    m_meter.SetRate(SampleRate());
    m_initialised = true;
    return S_OK;
}

HRESULT AudioDucking::GetBufferInfo(BufferInfo* info) {
    const HRESULT result = PlanarEffect::GetBufferInfo(info);
    if (Succeeded(result)) info->outAlign = 0;
    return result;
}

HRESULT AudioDucking::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kStartTime: m_meter.SetStartTime(ReadParam<int64_t>(value)); return S_OK;
        case kSensitivity:
            // Read as unsigned, so a negative number is refused as well: -1 becomes 4294967295.
            if (ReadParam<uint32_t>(value) > kMaxSensitivity) return E_INVALIDARG;
            m_sensitivity = ReadParam<uint32_t>(value);
            return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT AudioDucking::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kSensitivity: return WriteParam<uint32_t>(value, m_sensitivity);
        case kSegmentCount:
            // Computed from the stored windows at each query, so a new sensitivity applies to
            // audio already measured without feeding it again.
            m_segments = FindSegments(m_endedPasses, ducking::SensitivityThreshold(m_sensitivity));
            return WriteParam<int32_t>(value, static_cast<int32_t>(m_segments.size()));
        case kSegments: return CopySegments(value);
        default: return E_INVALIDARG;
    }
}

HRESULT AudioDucking::CopySegments(void* record) const {
    // Empty either because nothing was loud or because kSegmentCount has not been read yet.
    if (m_segments.empty()) return E_FAIL;
    // The record is input and output at once: the host supplies both arrays, and the count is
    // filled in here. Its count on entry is not consulted, so each array needs room for as many
    // entries as kSegmentCount gave.
    auto list = ReadParam<DuckingSegments>(record);
    if (!list.starts || !list.ends) return E_POINTER;
    list.count = static_cast<int32_t>(m_segments.size());
    std::ranges::transform(m_segments, list.starts, &ducking::Segment::startMs);
    std::ranges::transform(m_segments, list.ends, &ducking::Segment::endMs);
    return WriteParam<DuckingSegments>(record, list);
}

HRESULT AudioDucking::Reset() {
    const CAutoLock lock(m_lock);
    // A Reset with no audio before it adds an empty pass, which yields no segments.
    m_endedPasses.push_back(m_meter.EndPass());
    return S_OK;
}

HRESULT AudioDucking::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t*, int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    if (!in) return E_POINTER;
    if (inBytes < 0) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    // An incomplete frame at the end is dropped: with 4 bytes to a frame, 1023 bytes give 255
    // frames.
    AccumulateInterleaved(in, static_cast<std::size_t>(inBytes) / m_inputFormat.nBlockAlign);
    return S_OK;
}

void AudioDucking::AccumulateInterleaved(const uint8_t* samples, std::size_t frames) {
    // Converting in pieces keeps the two arrays small enough for the stack. 2500 frames go through
    // as 1024, 1024 and 452.
    constexpr std::size_t kChunkFrames = 1024;
    std::array<float, kChunkFrames> left;
    std::array<float, kChunkFrames> right;
    for (std::size_t first = 0; first < frames; first += kChunkFrames) {
        const std::size_t count = std::min(kChunkFrames, frames - first);
        VisitPcm(SampleTypeOf(m_inputFormat), [&](auto pcm) {
            for (std::size_t i = 0; i < count; ++i) {
                left[i] = pcm.LoadAsFloat(samples, (first + i) * Channels());
                // The index counts samples, not bytes: with six channels, frame 2 has its left
                // sample at 12 and its right at 13. In mono both arrays get the same samples, so
                // their mean is the channel itself.
                right[i] = pcm.LoadAsFloat(samples, (first + i) * Channels() + SecondChannel());
            }
        });
        m_meter.Accumulate(std::span(left).first(count), std::span(right).first(count));
    }
}

HRESULT AudioDucking::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                    uint8_t* const* outPlanes, int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    return PlanarEffect::ProcessPlanar(inPlanes, inBytes, outPlanes, outBytes);
}

HRESULT AudioDucking::ProcessBlock(PlanarBlock& block) {
    // Channels after the second do not take part in the measurement.
    m_meter.Accumulate(block.In(0), block.In(SecondChannel()));
    return S_OK;
}

}  // namespace sonavex
