/*
 * Gathers audio in a beat engine and answers questions about the beats found; it puts out no
 * audio, so both process calls report 0 bytes. SetInputType prepares the engine, ProcessData and
 * ProcessPlanar pass samples on through Feed, Reset runs the analysis, and GetParam reads the
 * result, which a host can also import from a stored blob. m_formatOffered says that a format of
 * consistent layout has come, m_engineReady that the engine took it. The private helpers lock
 * nothing themselves and rely on the m_lock held by their callers.
 */
#include "effects/music/beat_detection/beat_detection_wrapper.h"

#include <algorithm>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "framework/buffer_sizes.h"
#include "framework/param_table.h"
#include "sonavex/params/beat_detection.h"

namespace sonavex {
namespace {

using namespace params::beat_detection;

constexpr ParamSpec kParams[] = {
    {193, ValueType::kNone, Display::kHidden, Unit::kNone},
    {194, ValueType::kTimesMs, Display::kHidden, Unit::kMilliseconds},
    {195, ValueType::kBeatAnalysis, Display::kHidden, Unit::kRecord},
    {196, ValueType::kTimesMs, Display::kHidden, Unit::kNone},
    {197, ValueType::kBeatList, Display::kHidden, Unit::kRecord},
};

/// The window of the tracker's start and the span of the metrical levels.
constexpr int64_t kAnalysisWindowMs = 5000;
/// Float samples are converted to 16 bits; the room asked for is this over the input's width
/// times its bytes, a little more than the half that is needed.
constexpr float kConversionRoomFactor = 17.6f;
constexpr uint16_t kConvertedBits = 16;

AudioFormat SixteenBitPcm(AudioFormat format) {
    format.wFormatTag = kFormatTagPcm;
    format.wBitsPerSample = kConvertedBits;
    format.nBlockAlign = static_cast<uint16_t>(format.nChannels * kConvertedBits / 8);
    return format;
}

}  // namespace

BeatDetectionWrapper::BeatDetectionWrapper() : CAFxInst(DSP_ID_BEAT_DETECTION) {}

HRESULT BeatDetectionWrapper::SetInputType(const AudioFormat* format) {
    const CAutoLock lock(m_lock);
    // An inconsistent layout is refused before anything changes. Past this point the engine has
    // been cleared and the old converter is gone, even if Init then fails.
    if (!HasConsistentLayout(*format)) return E_INVALIDARG;
    m_engine.Clear();
    m_converter.reset();
    m_formatOffered = true;
    const bool isFloat = IsFloatFormat(*format);
    // Float input is announced as 16 bits, because that is what FeedConverted hands to the engine.
    m_engineReady = m_engine.Init(format->nSamplesPerSec, format->nChannels,
                                  isFloat ? kConvertedBits : format->wBitsPerSample);
    m_initialised = m_engineReady;
    if (!m_engineReady) return E_FAIL;
    m_inputFormat = *format;
    m_floatInput = isFloat;
    return S_OK;
}

HRESULT BeatDetectionWrapper::GetInputType(AudioFormat*) {
    return S_FALSE;
}

HRESULT BeatDetectionWrapper::GetBufferInfo(BufferInfo* info) {
    const CAutoLock lock(m_lock);
    if (!m_engineReady) return E_FAIL;
    SetAnalysisBufferInfo(*info, m_inputFormat);
    return S_OK;
}

HRESULT BeatDetectionWrapper::GetParamCount(uint32_t* count) {
    *count = static_cast<uint32_t>(std::size(kParams));
    return S_OK;
}

HRESULT BeatDetectionWrapper::GetParamInfo(uint32_t index, ParamInfo* info) {
    return DescribeParam(kParams, index, *info);
}

HRESULT BeatDetectionWrapper::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kClear: m_engine.Clear(); return S_OK;
        // Chooses the period for which kBeatCount and kBeatTimes answer, so a host sets it before
        // asking for either and keeps it between the two.
        case kBeatPeriod: m_periodOfInterestMs = ReadParam<int64_t>(value); return S_OK;
        case kAnalysis: return ImportAnalysis(value);
        default: return E_INVALIDARG;
    }
}

HRESULT BeatDetectionWrapper::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kBeatPeriod: return WriteParam<int64_t>(value, m_periodOfInterestMs);
        case kAnalysis: return ExportAnalysis(value);
        case kBeatCount:
            return WriteParam<uint32_t>(
                value, static_cast<uint32_t>(m_engine.Result().BeatCount(m_periodOfInterestMs)));
        case kBeatTimes: return WriteBeatTimes(value);
        default: return E_INVALIDARG;
    }
}

HRESULT BeatDetectionWrapper::ExportAnalysis(void* record) const {
    // Meant for two calls: with a null blob the host learns only the size, then it supplies a
    // buffer of that many bytes and gets the blob and the period as well.
    auto analysis = ReadParam<BeatAnalysis>(record);
    analysis.blobBytes = static_cast<uint32_t>(m_engine.BlobBytes());
    if (analysis.blob) {
        m_engine.ExportBeats(analysis.blob);
        analysis.periodMs = m_engine.PeriodMs();
    }
    return WriteParam<BeatAnalysis>(record, analysis);
}

/// A null or empty blob is no analysis, and is ignored.
HRESULT BeatDetectionWrapper::ImportAnalysis(const void* record) {
    const auto analysis = ReadParam<BeatAnalysis>(record);
    if (!analysis.blob || analysis.blobBytes == 0) return S_OK;
    return m_engine.ImportBeats(analysis.blob, analysis.blobBytes) ? S_OK : E_INVALIDARG;
}

HRESULT BeatDetectionWrapper::WriteBeatTimes(void* record) const {
    auto list = ReadParam<BeatList>(record);
    // The record is written back only if BeatTimes succeeds, but the answer is S_OK either way.
    if (m_engine.Result().BeatTimes(m_periodOfInterestMs, list.times, list.count))
        WriteParam<BeatList>(record, list);
    return S_OK;
}

HRESULT BeatDetectionWrapper::Reset() {
    const CAutoLock lock(m_lock);
    if (!m_formatOffered) return E_POINTER;
    // Reset marks the end of the input here and analyses what was fed; kClear and SetInputType are
    // the calls that clear the engine.
    m_engine.Analyze(kAnalysisWindowMs);
    return S_OK;
}

HRESULT BeatDetectionWrapper::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t*,
                                          int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    if (!in || inBytes <= 0) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    // Before any format this fails, but after one that Init refused the call answers S_OK and Feed
    // drops the bytes.
    if (!m_formatOffered) return E_FAIL;
    Feed(in, static_cast<std::size_t>(inBytes));
    return S_OK;
}

HRESULT BeatDetectionWrapper::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                            uint8_t* const*, int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    if (!inPlanes || inBytes == 0 || inBytes > INT32_MAX) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    if (!m_formatOffered) return E_FAIL;
    // After a failed Init, m_inputFormat is not the format just offered and may never have been
    // set, so the division by its nBlockAlign must not be reached.
    if (!m_engineReady) return S_OK;
    const std::size_t channels = m_inputFormat.nChannels;
    if (!HasPlanes(inPlanes, channels)) return E_INVALIDARG;

    const std::size_t sampleBytes = m_inputFormat.wBitsPerSample / 8;
    // inBytes counts all planes together: 4096 bytes of 16-bit stereo are 1024 frames, or 2048
    // bytes in each plane. A remainder shorter than a frame is dropped.
    const std::size_t frames = inBytes / m_inputFormat.nBlockAlign;
    // The buffer grows but never shrinks, so it can be longer than this call's data; Feed
    // therefore gets the byte count, not the vector's size.
    m_interleaved.resize(
        std::max<std::size_t>(m_interleaved.size(), frames * channels * sampleBytes));
    InterleavePlanes({inPlanes, channels}, sampleBytes, frames, m_interleaved.data());
    Feed(m_interleaved.data(), frames * channels * sampleBytes);
    return S_OK;
}

/// After a refused format nothing reaches the engine.
void BeatDetectionWrapper::Feed(const uint8_t* bytes, std::size_t byteCount) {
    if (!m_engineReady) return;
    if (m_floatInput) {
        FeedConverted(bytes, byteCount);
    } else {
        m_engine.Feed(bytes, byteCount);
    }
}

void BeatDetectionWrapper::FeedConverted(const uint8_t* bytes, std::size_t byteCount) {
    // Built with the first float data after a format and kept for later calls. It is tied to
    // m_inputFormat, which is why SetInputType discards it.
    if (!m_converter) {
        m_converter.emplace();
        m_converter->SetInputFormat(m_inputFormat);
        m_converter->SetOutputFormat(SixteenBitPcm(m_inputFormat));
    }
    // For 4096 bytes of 32-bit float the factor is 17.6 / 32 = 0.55, which gives 2252 bytes of
    // room where 2048 are needed.
    const auto needed = static_cast<std::size_t>(
        static_cast<float>(byteCount) *
        (kConversionRoomFactor / static_cast<float>(m_inputFormat.wBitsPerSample)));
    // At least doubles when it grows, so slowly rising sizes do not reallocate each time: from
    // 2252 bytes, a need of 2300 gives 4504.
    if (m_converted.size() < needed) m_converted.resize(std::max(needed, 2 * m_converted.size()));
    const std::size_t produced =
        m_converter->Process({bytes, byteCount}, std::span(m_converted).first(needed));
    // Only the bytes just produced go on, since the rest of m_converted may hold samples of an
    // earlier call.
    m_engine.Feed(m_converted.data(), produced);
}

}  // namespace sonavex
