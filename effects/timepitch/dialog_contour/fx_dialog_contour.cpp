/*
 * Bends the pitch of a selection along a contour, with one engine per channel. ProcessBlock cuts
 * its input into chunks, runs the engines into m_output and moves the cursor by the frames they
 * produced; the contour's height at the new place sets the pitch for the next chunk.
 * m_remainingFrames counts the selection's input still to come, and m_pendingFrames the input
 * taken but not yet matched by output. Once nothing remains, silence pushes the pending frames
 * out. The parameter methods and Reset hold m_lock.
 */
#include "effects/timepitch/dialog_contour/fx_dialog_contour.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sonavex/params/dialog_contour.h"

namespace sonavex {
namespace {

using namespace params::dialog_contour;
using voice::Contour;
using voice::DialogContour;
using voice::SelectionCursor;

constexpr ParamSpec kParams[] = {
    {145, ValueType::kSelection, Display::kHidden, Unit::kRecord},
    {146, ValueType::kFeedRange, Display::kHidden, Unit::kRecord},
    {148, ValueType::kCurvePoints, Display::kHidden, Unit::kRecord},
    {180, ValueType::kUint32, Display::kList, Unit::kNone, 5, 0, 1, 0},
    {177, ValueType::kFloat, Display::kRange, Unit::kNone, 10, 0, 0.1, 0},
    {179, ValueType::kFloat, Display::kRange, Unit::kNone, 1, -1, 0.1, 0},
    {151, ValueType::kCurveView, Display::kHidden, Unit::kRecord},
    {178, ValueType::kFloat, Display::kRange, Unit::kSemitones, 6, -6, 0.1, 0},
    {181, ValueType::kFloat, Display::kRange, Unit::kSemitones, 6, -6, 0.1, 0},
};

// The pitch follows the contour at most once per chunk during processing, so this sets how finely
// it moves.
constexpr std::size_t kChunkFrames = SelectionCursor::kBlockFrames;
constexpr float kMaxOffsetSemitones = 6.0f;
constexpr float kPresetFormantFollow = 0.1f;
constexpr float kPresetSmoothing = 5.0f;

/// At the start, the middle and the end of the selection, from kHighStart on.
constexpr float kPresetHeights[][3] = {{0.5f, 0, 0}, {0, 0, -0.5f}, {-0.5f, 0, 0}, {0, 0, 0.5f}};

// Not for kCustom, which has no heights of its own. The rows of kPresetHeights must keep the order
// of the presets from kHighStart on.
Contour PresetContour(uint32_t preset) {
    if (preset == kFlat) return {Curve{{0.0f, 1.0f}, {0.0f, 0.0f}}, 0.0f};
    const auto& y = kPresetHeights[preset - kHighStart];
    return {Curve{{0.0f, 0.5f, 1.0f}, {y[0], y[1], y[2]}}, kPresetSmoothing};
}

}  // namespace

FxDialogContour::FxDialogContour()
    : PlanarEffect(DSP_ID_DIALOG_CONTOUR, {.params = kParams}),
      m_preset(kFlat),
      m_contour(PresetContour(kFlat)),
      m_formantFollow(kPresetFormantFollow) {}

HRESULT FxDialogContour::CheckFormat(const AudioFormat& format) const {
    return DialogContour::SupportsRate(format.nSamplesPerSec) ? S_OK : E_INVALIDARG;
}

HRESULT FxDialogContour::Configure() {
    m_engines.clear();
    // New engines know nothing of the current settings, hence the ApplyPitch that follows.
    for (std::size_t c = 0; c < Channels(); ++c) m_engines.emplace_back(SampleRate());
    ApplyPitch();
    m_workers.SetChannels(Channels());
    m_output.SetChannels(Channels());
    m_pendingFrames = 0;
    return S_OK;
}

PlanarEffect::BlockFrames FxDialogContour::PreferredBlock() const {
    // Reads the first engine, so Configure must have run with at least one channel.
    return {kChunkFrames, m_engines.front().GetLatency(kChunkFrames)};
}

HRESULT FxDialogContour::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kSelection: return SetSelection(ReadParam<params::Selection>(value));
        case kPoints: return SetPoints(ReadParam<params::CurvePoints>(value));
        case kPreset: return SetPreset(ReadParam<int32_t>(value));
        case kSmoothing:
        case kFormantFollow:
        case kPitchOffset: return SetAmount(index, ReadParam<float>(value));
        // The progress, the rendered curve and the current contour pitch can only be read, so
        // setting them ends here.
        default: return E_INVALIDARG;
    }
}

HRESULT FxDialogContour::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    const params::Selection& selection = m_cursor.Selection();
    switch (index) {
        case kSelection: return WriteParam<params::Selection>(value, selection);
        case kProgress:
            return WriteParam<Progress>(value, {selection.position, m_cursor.FramesToProcess()});
        // Hands out pointers into m_contour. They survive a change of smoothing, but not new
        // points or another preset.
        case kPoints: return WriteParam<params::CurvePoints>(value, m_contour.Points().AsRecord());
        case kPreset: return WriteParam<uint32_t>(value, m_preset);
        case kSmoothing: return WriteParam<float>(value, m_contour.Smoothing());
        case kFormantFollow: return WriteParam<float>(value, m_formantFollow);
        // Here `value` is input as well: it holds the view that describes the window and points to
        // the array to fill.
        case kCurve: return m_contour.SampleContour(ReadParam<params::CurveView>(value));
        case kPitchOffset: return WriteParam<float>(value, m_pitchOffset);
        case kCurrentContourPitch: return WriteParam<float>(value, m_contourPitch);
        default: return E_INVALIDARG;
    }
}

HRESULT FxDialogContour::SetSelection(const params::Selection& selection) {
    if (!SelectionCursor::Accepts(selection)) return E_INVALIDARG;
    m_cursor = SelectionCursor(selection);
    m_remainingFrames = m_cursor.FramesToProcess();
    // Gives the engines the pitch at the selection's starting position before any of its audio
    // arrives.
    UpdateContourPitch();
    return S_OK;
}

HRESULT FxDialogContour::SetPoints(const params::CurvePoints& record) {
    Curve points;
    if (const HRESULT result = points.Assign(record); Failed(result)) return result;
    // Reached only with valid points, so a refused record leaves the contour and the preset as
    // they were. The smoothing carries over.
    m_contour = Contour(std::move(points), m_contour.Smoothing());
    m_preset = kCustom;
    return S_OK;
}

HRESULT FxDialogContour::SetPreset(int32_t preset) {
    if (preset < 0) return E_INVALIDARG;
    // Compares by value across the signed and unsigned types. Setting the current preset again
    // changes nothing, not even the offset.
    if (std::cmp_equal(preset, m_preset)) return S_FALSE;
    // Numbers beyond kCustom count as kCustom, which only relabels the present settings and keeps
    // the contour.
    m_preset = std::min<uint32_t>(preset, kCustom);
    if (m_preset == kCustom) return S_OK;
    m_contour = PresetContour(m_preset);
    m_pitchOffset = 0.0f;
    m_formantFollow = kPresetFormantFollow;
    // Brings in the offset and the formants at once; the new contour's own height follows with the
    // next UpdateContourPitch.
    ApplyPitch();
    return S_OK;
}

HRESULT FxDialogContour::SetAmount(uint32_t index, float amount) {
    // Must come before the clamps, because std::clamp lets a NaN through.
    if (!std::isfinite(amount)) return E_INVALIDARG;
    if (index == kSmoothing) {
        m_contour.SetSmoothing(std::clamp(amount, 0.0f, Contour::kMaxSmoothing));
    } else if (index == kFormantFollow) {
        m_formantFollow = std::clamp(amount, -1.0f, 1.0f);
    } else {
        // Only kPitchOffset gets here, since SetParam passes on just three indices.
        m_pitchOffset = std::clamp(amount, -kMaxOffsetSemitones, kMaxOffsetSemitones);
    }
    m_preset = kCustom;
    ApplyPitch();
    return S_OK;
}

void FxDialogContour::UpdateContourPitch() {
    const float semitones = m_contour.SemitonesAt(m_cursor.Place());
    // Stores the new pitch and compares it with the old one, so the engines are only touched when
    // it changes.
    if (std::exchange(m_contourPitch, semitones) != semitones) ApplyPitch();
}

void FxDialogContour::ApplyPitch() {
    for (DialogContour& engine : m_engines)
        engine.SetPitch(m_pitchOffset + m_contourPitch, m_formantFollow);
}

HRESULT FxDialogContour::Reset() {
    const CAutoLock lock(m_lock);
    for (DialogContour& engine : m_engines) engine.Reset();
    m_output.Clear();
    // The cursor keeps its place, but with nothing remaining, each later block is drained in full
    // until a selection is set again.
    m_remainingFrames = 0;
    m_pendingFrames = 0;
    return S_OK;
}

HRESULT FxDialogContour::ProcessBlock(PlanarBlock& block) {
    for (std::size_t first = 0; first < block.frames; first += kChunkFrames)
        ProcessChunk(block, first, std::min(kChunkFrames, block.frames - first));
    // Comes after the chunks, so a block in which the selection ends also delivers its tail.
    if (m_remainingFrames == 0) DrainOutput();
    m_output.Deliver(block);
    return S_OK;
}

template <typename Work>
std::size_t FxDialogContour::RunEngines(Work work) {
    // The growth of the queues tells how much the engines made, which may differ from what they
    // were given.
    const std::size_t waiting = m_output.Frames();
    m_workers.ForEachChannel([&](std::size_t c) { work(m_engines[c], m_output[c], c); });
    return m_output.Frames() - waiting;
}

void FxDialogContour::ProcessChunk(const PlanarBlock& block, std::size_t first,
                                   std::size_t frames) {
    m_pendingFrames += frames;
    // The min stops the unsigned count at zero when a chunk reaches past the selection: 200
    // remaining less a chunk of 300 gives 0.
    m_remainingFrames -= std::min<uint64_t>(m_remainingFrames, frames);
    const std::size_t produced =
        RunEngines([&](DialogContour& engine, SampleQueue& output, std::size_t c) {
            engine.Process(block.In(c).subspan(first, frames), output);
        });
    // Input is added before output is taken off: 900 pending, 300 taken and 400 produced leave
    // 800.
    m_pendingFrames -= std::min(produced, m_pendingFrames);
    FollowContour(produced);
}

void FxDialogContour::DrainOutput() {
    // With 700 pending and 300 produced per pass, 400 and then 100 remain, and the third pass
    // makes 200 too many. A pass may produce nothing; the loop relies on the engines yielding
    // output as silence goes in.
    while (m_pendingFrames > 0) {
        const std::size_t produced = RunEngines([](DialogContour& engine, SampleQueue& output,
                                                   std::size_t) { engine.DrainSilence(output); });
        if (produced < m_pendingFrames) {
            m_pendingFrames -= produced;
            FollowContour(produced);
            continue;
        }
        for (std::size_t c = 0; c < m_engines.size(); ++c) {
            // The surplus stems from the silence, so it is cut from the back. The engines are then
            // reset, so that what they still hold of it does not precede the next input.
            m_output[c].DropBack(produced - m_pendingFrames);
            m_engines[c].Reset();
        }
        m_pendingFrames = 0;
    }
}

void FxDialogContour::FollowContour(std::size_t producedFrames) {
    // Without a selection there is no place on the contour to follow, and the last contour pitch
    // stays in force.
    if (producedFrames == 0 || !m_cursor.HasSelection()) return;
    m_cursor.AdvancePosition(producedFrames);
    UpdateContourPitch();
}

}  // namespace sonavex
