/*
 * Bends a selection with one resampler per channel, all driven by the same ratio curve and filter.
 * Changes to the selection, the points or the range mark the engines dirty, and the next block or
 * query that needs them rebuilds them. Reading the feed range also stores the plan for the pass.
 * ProcessBlock counts incoming frames against that plan to find the first and last block, adds
 * silence there, and delivers what the resamplers have queued.
 */
#include "effects/timepitch/pitch_bend/pitch_bender.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/diagnostics.h"

namespace sonavex {
namespace {

using namespace params::pitch_bend;

// The filter's half length is 43 samples with this value, and a resampler's margin is that times
// the highest ratio: 86 samples at a ratio of 2.
constexpr std::size_t kZeroCrossings = 42;
constexpr std::size_t kPointsPerCrossing = 535;
constexpr std::size_t kRatioTableLength = 1000;

// Sixty semitones are five octaves, a ratio of 2^5 = 32, which doubled gives the 64 below.
constexpr float kMaxRangeSemitones = 60.0f;
constexpr std::size_t kRoomPerInputFrame = 64;  // twice the ratio of the widest range
/// The output room of a block of 100 ms.
constexpr double kHeldSeconds = 0.1 * kRoomPerInputFrame;

constexpr ParamSpec kParams[] = {
    {145, ValueType::kSelection, Display::kHidden, Unit::kRecord},
    {146, ValueType::kFeedRange, Display::kHidden, Unit::kRecord},
    {148, ValueType::kCurvePoints, Display::kHidden, Unit::kRecord},
    {147, ValueType::kInt32, Display::kShortList, Unit::kNone, 2, 0, 1, 0},
    {149, ValueType::kFloat, Display::kRange, Unit::kSemitones, kMaxRangeSemitones, 0, 0.1, 24},
    {150, ValueType::kInt32, Display::kHidden, Unit::kNone, {}, {}, 1},
    {151, ValueType::kCurveView, Display::kHidden, Unit::kRecord},
    {152, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, {}, 1},
};

}  // namespace

// The filter depends on neither format nor curve, so it is built once, and the resamplers keep a
// pointer to it.
PitchBender::PitchBender()
    : PlanarEffect(DSP_ID_PITCH_BEND, {.params = kParams, .takesInterleaved = true}),
      m_filter(kZeroCrossings, kPointsPerCrossing) {}

HRESULT PitchBender::SetInputType(const AudioFormat* format) {
    const HRESULT result = PlanarEffect::SetInputType(format);
    if (result == E_INVALIDARG) {
        DebugPrintA("[%x] PitchBender::SetInputType(): end w/ %i ch, %s float", GetEffectId(),
                    format->nChannels, IsFloatFormat(*format) ? "" : "not");
    }
    return result;
}

HRESULT PitchBender::CheckFormat(const AudioFormat& format) const {
    // The length asked about is 0.1 * 64 = 6.4 seconds, the output room of one preferred block.
    return FitsInMemory(format, kHeldSeconds) ? S_OK : E_INVALIDARG;
}

HRESULT PitchBender::Configure() {
    // There is one resampler per channel, so a new format makes the old set unusable.
    m_dirty = true;
    m_output.SetChannels(Channels());
    m_workers.SetChannels(Channels());
    return S_OK;
}

PlanarEffect::BlockFrames PitchBender::PreferredBlock() const {
    // At 44100 Hz this is 4410 frames in and room for 282240 out. The lower bound of 1 avoids an
    // empty block at rates below 10 Hz.
    const std::size_t frames = std::max(SampleRate() / 10, 1u);
    return {frames, frames * kRoomPerInputFrame};
}

HRESULT PitchBender::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kSelection: return SetSelection(ReadParam<params::Selection>(value));
        case kPoints: return SetPoints(ReadParam<params::CurvePoints>(value));
        case kPreset: return SetPreset(ReadParam<uint32_t>(value));
        case kRange: return SetRange(ReadParam<float>(value));
        case kSmooth: m_curve.smooth = ReadParam<bool>(value); return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT PitchBender::SetSelection(const params::Selection& selection) {
    // The resampler counts 10000 ticks to a sample, and the length in ticks has to fit an int64_t.
    if (!IsValidSelection(selection) || selection.length > SlidingResampler::kMaxLength)
        return E_INVALIDARG;
    m_selection = selection;
    m_dirty = true;
    return S_OK;
}

HRESULT PitchBender::SetPoints(const params::CurvePoints& points) {
    // If the points are refused, the preset number and the dirty flag stay as they were.
    if (const HRESULT result = m_curve.points.Assign(points); Failed(result)) return result;
    m_preset = kCustom;
    m_dirty = true;
    return S_OK;
}

HRESULT PitchBender::SetPreset(uint32_t preset) {
    if (preset > kCustom) return E_INVALIDARG;
    // A built-in preset replaces range and smoothing along with the points. Choosing kCustom
    // changes just the reported number, so the engines remain valid.
    if (preset != kCustom) {
        m_curve = BendCurve::FromPreset(preset);
        m_dirty = true;
    }
    m_preset = preset;
    return S_OK;
}

HRESULT PitchBender::SetRange(float semitones) {
    // Clamping in Rebuild would let a NaN through. A finite value beyond the limit, say 80, is
    // stored and reported as 80 but played as 60.
    if (!std::isfinite(semitones)) return E_INVALIDARG;
    if (semitones == m_curve.rangeSemitones) return S_OK;  // the bend in progress goes on
    m_curve.rangeSemitones = semitones;
    m_preset = kCustom;
    m_dirty = true;
    return S_OK;
}

HRESULT PitchBender::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kSelection: return WriteParam<params::Selection>(value, m_selection);
        case kFeedRange:
            // The margin follows from the curve's highest ratio, so the engines must exist before
            // the feed can be planned. ProcessBlock relies on the plan stored here.
            if (!EnsureEngines()) return E_FAIL;
            m_feed = PlanFeed();
            return WriteParam<params::FeedRange>(value, m_feed.range);
        case kPoints: return WriteParam<params::CurvePoints>(value, m_curve.points.AsRecord());
        case kPreset: return WriteParam<uint32_t>(value, m_preset);
        case kRange: return WriteParam<float>(value, m_curve.rangeSemitones);
        case kOutputLength:
            if (!EnsureEngines()) return E_FAIL;
            // All channels share one length and curve, so the first resampler answers for them
            // all.
            return WriteParam<int32_t>(value, m_resamplers.front().OutputLength());
        // Here the caller's record is read as input and handed on. No selection or engine is
        // needed.
        case kCurveView:
            return RenderCurveView(m_curve.BuildControlPoints(),
                                   ReadParam<params::CurveView>(value));
        case kSmooth: return WriteParam<bool>(value, m_curve.smooth);
        default: return E_INVALIDARG;
    }
}

HRESULT PitchBender::Reset() {
    const CAutoLock lock(m_lock);
    // Selection, curve and feed plan survive, so the same frames can be sent again from the first
    // one.
    for (SlidingResampler& resampler : m_resamplers) resampler.Reset();
    m_output.Clear();
    m_framesReceived = 0;
    return S_OK;
}

// The pass has had all of its feed, and all that it gives is queued: the next block begins another,
// as after Reset, with its own lead-in.
void PitchBender::StartNextPass() {
    // The output queue is left alone, since ProcessBlock has yet to deliver the end of the
    // finished pass from it.
    for (SlidingResampler& resampler : m_resamplers) resampler.Reset();
    m_framesReceived = 0;
}

bool PitchBender::EnsureEngines() {
    if (m_selection.length == 0) return false;
    // Rebuild allocates and may throw. The dirty flag is then still set, so the next call tries
    // again.
    try {
        if (m_dirty) Rebuild();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The engines cover the rest of the selection, from its position on.
void PitchBender::Rebuild() {
    // With start 1000, length 4000 and position 2000, the offset is 1000, the curve is entered at
    // 0.25 with 0.75 left, and each engine gets 3000 samples. EnsureEngines has ruled out a length
    // of 0.
    const uint64_t offset = m_selection.position - m_selection.start;
    const double start = static_cast<double>(offset) / static_cast<double>(m_selection.length);
    const float range = std::clamp(m_curve.rangeSemitones, -kMaxRangeSemitones, kMaxRangeSemitones);
    // The resamplers point into m_ratios, so they go before it is replaced.
    m_resamplers.clear();
    m_ratios.emplace(m_curve.BuildControlPoints(), kRatioTableLength, range, start, 1.0 - start);
    m_resamplers.assign(Channels(), {m_filter, *m_ratios, m_selection.length - offset});
    m_dirty = false;
}

// Real frames fill the margins as far as the clip has them, and silence makes up the rest. With
// margin 86, start and position 50, length 1000 and clip length 1100, the feed is frames 0 to 1099
// with 36 silent frames at either end: 1172 in all, or 1000 + 2 * 86.
PitchBender::Feed PitchBender::PlanFeed() const {
    const uint64_t margin = m_resamplers.front().Margin();
    const uint64_t end = m_selection.start + m_selection.length;
    const uint64_t before = std::min(margin, m_selection.position);
    const uint64_t after = std::min(margin, m_selection.clipLength - end);
    const uint64_t first = m_selection.position - before;
    return {{first, end + after - first}, margin - before, margin - after};
}

HRESULT PitchBender::ProcessBlock(PlanarBlock& block) {
    if (!EnsureEngines()) return E_FAIL;
    // An empty block skips the engines and just collects output that is still queued.
    if (block.frames > 0) {
        const bool isFirst = m_framesReceived == 0;
        m_framesReceived += block.frames;
        const bool isLast = m_framesReceived == m_feed.range.length;
        // One block can be both first and last. Lead-in, input and tail must reach a resampler in
        // this order, and each channel touches just its own resampler and queue.
        m_workers.ForEachChannel([&](std::size_t c) {
            if (isFirst) m_resamplers[c].ProcessSilence(m_feed.leadInFrames, m_output[c]);
            m_resamplers[c].Process(block.In(c), m_output[c]);
            if (isLast) m_resamplers[c].ProcessSilence(m_feed.tailFrames, m_output[c]);
        });
        if (isLast) StartNextPass();
    }
    m_output.Deliver(block);
    return S_OK;
}

}  // namespace sonavex
