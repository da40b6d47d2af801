/*
 * Levels a recording in two passes over the same sound. In the first, Process feeds the meter and
 * gives no output; closing the analysis pads the levels to line up with the steps and takes their
 * average. In the second, Process queues the input, cuts it into steps and has the gain stage
 * change each one by its distance from the average. Both passes share m_levels and
 * m_analysedBytes, which last until a new analysis begins or Reset is called in the second pass.
 */
#include "framework/hosted/volume_leveler/volume_leveler.h"

#include <bit>
#include <cmath>

#include "dsp/speakers.h"
#include "framework/com_loader.h"
#include "framework/hosted/engines.h"
#include "sonavex/companions/classes.h"

namespace sonavex {
namespace {

using namespace params::volume_leveler;

constexpr ParamSpec kParams[] = {
    {27, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, -1.0, 0.01, 0.0},
    {28, ValueType::kLevelerPass, Display::kPlain, Unit::kNone, 1, 0, {}, 0},
};

// Floats, and multiplied as such: in double, 48000 x 0.08f falls just short of 3840.
constexpr float kHopSeconds = 0.08f;
// Has to stay kMarginSteps steps long, here 6 x 0.08 s, because CloseAnalysis pads the levels by
// that number of steps.
constexpr float kMarginSeconds = 0.48f;
/// The steps in the margin on either side of a window's centre.
constexpr std::size_t kMarginSteps = 6;
/// Steps at or below this are neither counted nor changed.
constexpr float kQuietDb = -55.0f;

// Cuts off the fraction, so a rate of 12 gives 0 frames for 0.08 s. CheckFormat refuses such a
// format, since the meter divides by the step.
uint32_t FramesIn(float seconds, const AudioFormat& format) {
    return static_cast<uint32_t>(static_cast<float>(format.nSamplesPerSec) * seconds);
}

/// The gain stage counts the channels by the mask, so the host's is used only when it fits.
uint32_t ChannelMaskOf(const AudioFormat& format) {
    const bool fits =
        format.nChannels > 2 && std::popcount(format.dwChannelMask) == format.nChannels;
    return fits ? format.dwChannelMask : StandardSpeakerMask(format.nChannels);
}

// Levels of -20, -30 and -60 give -25. With nothing above the limit the 0 returned has no effect,
// as ApplyStep skips the same levels.
float AverageAboveQuiet(std::span<const float> levels) {
    double sum = 0.0;
    double count = 0.0;
    for (const float level : levels) {
        if (level <= kQuietDb) continue;
        sum += level;
        ++count;
    }
    return count > 0.0 ? static_cast<float>(sum / count) : 0.0f;
}

}  // namespace

CVolumeLeveler::CVolumeLeveler(ComPtr<ILevelingObject> leveling)
    : EffectEngine(kParams, Samples::kNative),
      m_leveling(std::move(leveling)),
      m_gainStage(m_leveling ? m_leveling->GetGainStage() : nullptr) {}

CVolumeLeveler::~CVolumeLeveler() {
    // The pointer came from m_leveling, which is released only after this body has run.
    if (m_gainStage) m_gainStage->End();
}

HRESULT CVolumeLeveler::CheckFormat(const AudioFormat& format) const {
    if (!m_gainStage) return E_FAIL;
    if (!HasKnownTag(format)) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!IsWellFormed(format) || FramesIn(kHopSeconds, format) == 0) return E_INVALIDARG;
    // The gain stage reads 32 bits as float.
    return SampleTypeOf(format) == SampleType::kInt32 ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
}

HRESULT CVolumeLeveler::SetInputType(const AudioFormat& format) {
    // The passes may differ in sample format, so the length is carried over in frames: 4000 bytes
    // at 4 per frame become 8000 at 8. The test also avoids a division by 0 before the first
    // format is set.
    if (m_analysedBytes > 0)
        m_analysedBytes = m_analysedBytes / m_format.nBlockAlign * format.nBlockAlign;
    m_format = format;
    m_channelMask = ChannelMaskOf(format);
    m_hopFrames = FramesIn(kHopSeconds, format);
    m_meter = StepLevelMeter(format, m_hopFrames,
                             m_hopFrames + std::size_t{2} * FramesIn(kMarginSeconds, format));
    Rewind();
    return m_gainStage->Configure(m_channelMask, format.nSamplesPerSec, format.wBitsPerSample);
}

// For 16-bit stereo at 48000 Hz a step is 15360 bytes and a frame 4, so the output has room for
// 61440 bytes. Process wants a step more than the input, which leaves 3 steps for the input.
HRESULT CVolumeLeveler::GetBufferInfo(BufferInfo& info) {
    // As many steps as a frame has bytes.
    const float room = static_cast<float>(BytesPerSecond(m_format)) * kHopSeconds *
                       static_cast<float>(m_format.nBlockAlign);
    info.inBytes = 0;
    info.outBytes = m_mode == kAnalyse ? 0 : TruncateSaturating(room, 0, INT32_MAX);
    info.inAlign = info.outAlign = m_format.nBlockAlign;
    return S_OK;
}

HRESULT CVolumeLeveler::SetParam(uint32_t index, const void* value) {
    if (index == kPass) {
        m_mode = ReadParam<uint32_t>(value);
        return S_OK;
    }
    if (index != kAmount || !std::isfinite(ReadParam<float>(value))) return E_INVALIDARG;
    m_amount = ReadParam<float>(value);
    return S_OK;
}

HRESULT CVolumeLeveler::GetParam(uint32_t index, void* value) {
    if (!m_gainStage) return E_FAIL;
    if (index == kAmount) return WriteParam<float>(value, m_amount);
    return index == kPass ? WriteParam<uint32_t>(value, m_mode) : E_INVALIDARG;
}

BlockResult CVolumeLeveler::Process(ByteSpan in, WritableByteSpan out) {
    if (m_mode == kAnalyse) {
        Analyse(in);
        return BlockResult::Produced(0);
    }
    if (m_mode != kApply) return BlockResult::Untouched();
    // Up to a step less one byte can be waiting from earlier blocks and may come out along with
    // this input. The test comes before anything is queued, so a refused block leaves no trace.
    if (out.size() < HopBytes() + in.size()) return BlockResult::Failure(E_INVALIDARG);
    // Does the closing for a host that changes the pass without a Reset, and nothing once the
    // analysis is closed.
    CloseAnalysis();
    return BlockResult::Produced(Apply(in, out));
}

HRESULT CVolumeLeveler::Reset() {
    if (!m_gainStage) return E_FAIL;
    m_meter.Reset();
    Rewind();
    if (m_mode == kAnalyse) CloseAnalysis();
    if (m_mode == kApply) DiscardAnalysis();
    return S_OK;
}

void CVolumeLeveler::Analyse(ByteSpan in) {
    // An empty block must not count as the start of a new analysis, which would throw away the
    // finished one.
    if (in.empty()) return;
    if (!m_analysisIsOpen) DiscardAnalysis();
    m_analysisIsOpen = true;
    m_meter.Add(in, m_levels);
    m_analysedBytes += in.size();
}

void CVolumeLeveler::CloseAnalysis() {
    // The padding must happen just once, hence the flag. With windows of 13 steps, 20 steps give 8
    // levels, and 6 more at each end make one per step. A recording shorter than a window has no
    // levels, and Apply passes it unchanged.
    if (m_analysisIsOpen && !m_levels.empty()) {
        // With the margins filled in, step k finds the level of the window that is centred on it.
        const float first = m_levels.front();
        const float last = m_levels.back();
        m_levels.insert(m_levels.begin(), kMarginSteps, first);
        m_levels.insert(m_levels.end(), kMarginSteps, last);
        m_averageDb = AverageAboveQuiet(m_levels);
    }
    m_analysisIsOpen = false;
}

void CVolumeLeveler::DiscardAnalysis() {
    m_meter.Reset();
    m_analysisIsOpen = false;
    m_levels.clear();
    m_averageDb = 0.0f;
    m_analysedBytes = 0;
    Rewind();
}

std::size_t CVolumeLeveler::Apply(ByteSpan in, WritableByteSpan out) {
    m_pending.Push(in);
    std::size_t written = 0;
    for (; m_stepIndex < m_levels.size() && m_pending.Size() >= HopBytes(); ++m_stepIndex) {
        const WritableByteSpan step = out.subspan(written, HopBytes());
        written += m_pending.Pop(step);
        ApplyStep(m_levels[m_stepIndex], step);
    }
    // The recording's tail has no level and passes as it is; after it the recording starts again.
    const bool pastLastLevel = m_stepIndex == m_levels.size();
    if (pastLastLevel) written += m_pending.Pop(out.subspan(written));
    m_appliedBytes += written;
    if (pastLastLevel && m_appliedBytes >= m_analysedBytes) Rewind();
    return written;
}

void CVolumeLeveler::ApplyStep(float levelDb, WritableByteSpan step) {
    if (m_amount == 0.0f || levelDb <= kQuietDb) return;
    // A positive amount moves the step away from the average and a negative one towards it: at -30
    // dB with an average of -20, an amount of -1 gives +10 dB and 0.5 gives -5 dB.
    const float gainDb = (levelDb - m_averageDb) * m_amount;
    // The new level may not pass 0 dB: a step at -5 dB due for +10 gets +5 instead.
    m_gainStage->SetGain(m_channelMask, levelDb + gainDb > 0.0f ? -levelDb : gainDb);
    m_gainStage->Apply(step.data(), step.data(), m_hopFrames);
}

void CVolumeLeveler::Rewind() {
    m_pending.Clear();
    m_stepIndex = 0;
    m_appliedBytes = 0;
}

std::unique_ptr<EffectEngine> CreateVolumeLevelerEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<CVolumeLeveler>(
        loader.Create<ILevelingObject>(kLevelingObjectClass.clsid));
}

}  // namespace sonavex
