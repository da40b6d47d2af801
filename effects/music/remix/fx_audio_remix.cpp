/*
 * Turns the host's calls into work for one remix engine and hands its results back as parameters.
 * A successful SetInputType creates the engine, ProcessData converts each block to float planes
 * and passes it to ProcessPlanar, and that feeds the engine. Reset then runs the analysis, after
 * which reading the segment count makes a plan and keeps it in m_plan, from which reading the
 * segments copies. m_initialised tells whether audio may be fed, while the parameters ask only for
 * an engine, so an imported analysis can be planned without any audio.
 */
#include "effects/music/remix/fx_audio_remix.h"

#include <algorithm>
#include <cmath>

#include "dsp/format_check.h"
#include "framework/buffer_sizes.h"
#include "framework/diagnostics.h"
#include "framework/param_table.h"
#include "sonavex/params/remix.h"

namespace sonavex {
namespace {

using namespace params::remix;

// The first two numbers of a row are the largest and the smallest value, and the last is the
// default. SetParam repeats the limits as literals and the header repeats the defaults as member
// initialisers, so a change here has to be made there too.
constexpr ParamSpec kParams[] = {
    {153, ValueType::kFloat, Display::kHidden, Unit::kSeconds, 86400.0, 10.0, 0.001, 60.0},
    {154, ValueType::kFloat, Display::kHidden, Unit::kSeconds, 30.0, 1.0, 1.0, 1.0},
    {155, ValueType::kInt32, Display::kHidden, Unit::kNone, 100, 0, 1, 0},
    {156, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, {}, 0},
    {157, ValueType::kFloat, Display::kHidden, Unit::kPercent, 100.0, 0.0, 1.0, 0.0},
    {158, ValueType::kInt32, Display::kHidden, Unit::kNone, 15, 0, 1, 0},
    {159, ValueType::kRemixPlan, Display::kHidden, Unit::kNone},
    {160, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, {}, 0},
    {161, ValueType::kFloat, Display::kHidden, Unit::kPercent, 100.0, 0.0, 1.0, 0.0},
    {162, ValueType::kUint32, Display::kHidden, Unit::kBytes, 0x7FFFFFFF, 0, 4, 0},
    {163, ValueType::kRemixAnalysis, Display::kHidden, Unit::kNone},
};

// Outside these the resampler to the analysis rate would need a ratio beyond 1/256..256.
constexpr uint32_t kLowestRateHz = 63;
// At the 16000 Hz analysis rate, 63 Hz gives a ratio of 253.97, where 62 Hz would give 258; 16000
// / 4096000 is exactly 1/256.
constexpr uint32_t kHighestRateHz = 4096000;
constexpr std::size_t kPreferredFrames = 1024;
constexpr uint32_t kIgnoredIndexA = 0x72F58F;
constexpr uint32_t kIgnoredIndexB = 0x72F590;

bool Within(float value, float low, float high) {
    return value >= low && value <= high;  // false for NaN
}

}  // namespace

FxAudioRemix::FxAudioRemix() : CAFxInst(DSP_ID_REMIX) {}

HRESULT FxAudioRemix::SetInputType(const AudioFormat* format) {
    const CFloatFormatCheck check(format);
    const CAutoLock lock(m_lock);
    // Cleared before the check, so that a rejected format stops all feeding until a good one
    // arrives. The earlier engine and its plan stay readable in that case.
    m_initialised = false;
    if (!IsWellFormed(*format) || format->nSamplesPerSec < kLowestRateHz ||
        format->nSamplesPerSec > kHighestRateHz) {
        TraceMessage("->E_INVALIDARG: %i ch, %s float", format->nChannels,
                     check.isFloat ? "" : "not");
        return E_INVALIDARG;
    }
    m_inputFormat = *format;
    m_plan.clear();
    m_endOfInput = false;
    // The old engine goes first, so two songs are never held at once. The new one is stored only
    // after Open has succeeded; if that throws, m_engine stays null and m_initialised false, which
    // the other methods test for.
    m_engine.reset();
    auto engine = std::make_unique<remix::CRemixEngine>();
    engine->Open(format->nSamplesPerSec, format->nChannels);
    m_engine = std::move(engine);
    m_initialised = true;
    return S_OK;
}

HRESULT FxAudioRemix::GetInputType(AudioFormat* format) {
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    *format = m_inputFormat;
    return S_OK;
}

HRESULT FxAudioRemix::GetBufferInfo(BufferInfo* info) {
    if (!m_initialised) return E_FAIL;
    info->flags = kDefaultBufferFlags;
    info->flags2 = kDefaultBufferFlags2;
    SetBufferFrames(*info, m_inputFormat, kPreferredFrames, 0);
    return S_OK;
}

HRESULT FxAudioRemix::GetParamCount(uint32_t* count) {
    *count = static_cast<uint32_t>(std::size(kParams));
    return S_OK;
}

HRESULT FxAudioRemix::GetParamInfo(uint32_t index, ParamInfo* info) {
    return DescribeParam(kParams, index, *info);
}

HRESULT FxAudioRemix::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kTargetLength:
            // The negated range test also turns away NaN, for which a pair of "too low or too
            // high" comparisons would both be false.
            if (!Within(ReadParam<float>(value), 10.0f, 86400.0f)) return E_INVALIDARG;
            m_targetSeconds = ReadParam<float>(value);
            return S_OK;
        case kLengthTolerance:
            if (!Within(ReadParam<float>(value), 1.0f, 30.0f)) return E_INVALIDARG;
            m_toleranceSeconds = ReadParam<float>(value);
            return S_OK;
        case kVariation:
            // Read as unsigned, a negative number becomes a huge one, so the single comparison
            // rejects both sides.
            if (ReadParam<uint32_t>(value) > 100) return E_INVALIDARG;
            m_variation = ReadParam<uint32_t>(value);
            return S_OK;
        case kEndOfInput: m_endOfInput = ReadParam<bool>(value); return S_OK;
        case kAnalysisProgress:
        case kSegmentCount:
        case kSegments:
        case kPlanProgress: return E_UNEXPECTED;
        case kAbortAnalysis:
            // This gets through during an analysis only because Reset does not hold the lock while
            // it runs.
            if (ReadParam<bool>(value) && m_engine) m_engine->AbortAnalysis();
            return S_OK;
        case kAnalysisData: return Import(value);
        case kIgnoredIndexB: return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxAudioRemix::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    // Polled while another call plans under the lock.
    if (index == kPlanProgress)
        return WriteParam<float>(value, m_engine ? m_engine->GetPlanProgress() : 0.0f);
    const CAutoLock lock(m_lock);
    switch (index) {
        case kTargetLength: return WriteParam<float>(value, m_targetSeconds);
        case kLengthTolerance: return WriteParam<float>(value, m_toleranceSeconds);
        case kVariation: return WriteParam<uint32_t>(value, m_variation);
        case kEndOfInput: return WriteParam<bool>(value, m_endOfInput);
        case kAnalysisProgress:
            return WriteParam<float>(value, m_engine ? m_engine->GetAnalysisProgress() : 0.0f);
        // Reading the count does the planning, so each read plans afresh with the current target,
        // tolerance and variation. The segments must be read after it, into room for that many.
        case kSegmentCount: return Plan(value);
        case kSegments: return CopyPlan(value);
        case kAbortAnalysis: return E_UNEXPECTED;  // write-only
        case kAnalysisDataSize:
            if (!m_engine) return E_FAIL;
            // Gives 0 while there is no result, and the export below then writes nothing. The
            // caller sizes its buffer by this value before it reads the data.
            return WriteParam<uint32_t>(value, static_cast<uint32_t>(m_engine->GetAnalysisSize()));
        case kAnalysisData:
            if (!m_engine) return E_FAIL;
            m_engine->ExportAnalysis(value);
            return S_OK;
        case kIgnoredIndexA:
        case kIgnoredIndexB: return S_OK;
        default: return E_INVALIDARG;
    }
}

/// Plans at the song's own rate, which after an import is the record's.
HRESULT FxAudioRemix::Plan(void* count) {
    if (!m_engine) return E_FAIL;
    const auto rate = static_cast<float>(m_engine->RateHz());
    // Seconds become frames of the song: 60 s at 44100 Hz is a target of 2646000.
    const auto target = static_cast<int64_t>(rate * m_targetSeconds);
    // A record's rate may be far above any format's; the tolerance saturates rather than wraps.
    const auto tolerance = static_cast<int64_t>(
        std::min(static_cast<double>(rate * m_toleranceSeconds), double{INT32_MAX}));
    // The planner counts the other way round: variation 0 becomes selector 100, whose slice starts
    // at the top of the ranking, and variation 100 becomes selector 0, which takes the last
    // candidate.
    m_plan = m_engine->PlanRemix(target, tolerance, 100 - m_variation);
    return WriteParam<uint32_t>(count, static_cast<uint32_t>(m_plan.size()));
}

// Copies the plan of the latest count read and never plans itself, so the number of segments
// matches the count the host was given. With an empty plan the buffer is left untouched.
HRESULT FxAudioRemix::CopyPlan(void* segments) const {
    if (!m_plan.empty())
        std::memcpy(segments, m_plan.data(), m_plan.size() * sizeof(remix::RemixSegment));
    return S_OK;
}

HRESULT FxAudioRemix::Import(const void* record) {
    if (!m_engine) return E_FAIL;
    // The record is read in full before the engine is touched, so a refused one leaves the current
    // song and its results in place.
    const std::optional<remix::AnalysisRecord> analysis = remix::ReadAnalysis(record);
    if (!analysis) return E_INVALIDARG;
    m_engine->ImportAnalysis(*analysis);
    return S_OK;
}

HRESULT FxAudioRemix::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t*, int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    if (!in && inBytes != 0) return E_POINTER;
    if (inBytes < 0) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    // Bytes after the last whole frame are dropped: 4098 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(inBytes) / m_inputFormat.nBlockAlign;
    if (frames == 0) return S_OK;
    m_planes.Reserve(frames);
    m_planes.DeinterleaveToFloat(in, m_inputFormat.nChannels, m_inputFormat.wBitsPerSample, frames);
    const auto floatBytes = static_cast<uint32_t>(frames * m_inputFormat.nChannels * sizeof(float));
    // ProcessPlanar takes m_lock again while it is held here, so the lock has to admit its own
    // holder a second time.
    return ProcessPlanar(m_planes.Planes(), floatBytes, nullptr, outBytes);
}

HRESULT FxAudioRemix::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const*,
                                    int32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    const std::size_t channels = m_inputFormat.nChannels;
    if (inBytes != 0 && !HasPlanes(inPlanes, channels)) return E_POINTER;
    if (inBytes > INT32_MAX) return E_INVALIDARG;  // as no ProcessData block can be
    // The byte count covers all planes together: 8192 bytes of stereo are 1024 frames in each
    // plane.
    const std::size_t frames = inBytes / (channels * sizeof(float));
    // An empty block never reaches the engine, so the end-of-input flag takes effect only if it is
    // set before a block that still holds frames.
    if (frames == 0) return S_OK;
    m_engine->Feed(reinterpret_cast<const float* const*>(inPlanes), channels, frames, m_endOfInput);
    return S_OK;
}

HRESULT FxAudioRemix::Reset() {
    if (!m_engine) return S_OK;
    // A failed analysis does not cut the method short: the resampler and the flag are still made
    // ready for the next pass, and the result is returned last.
    const HRESULT result = m_engine->RunAnalysis();
    // After the end of an input the resampler takes nothing more until it is reset.
    if (m_endOfInput) m_engine->ResetResampler();
    m_endOfInput = false;
    return result;
}

}  // namespace sonavex
