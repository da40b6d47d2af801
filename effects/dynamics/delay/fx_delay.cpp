/*
 * Turns the host's settings into a delay length and three gains, and runs each channel through its
 * own CDelayLine. Delay time and slider position are two views of one setting, so SetParam updates
 * both whichever is given. Configure sizes the lines from the time and the sample rate, which also
 * empties them, while ProcessBlock reads the gains afresh for each block.
 */
#include "effects/dynamics/delay/fx_delay.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "effects/dynamics/delay/delay_scale.h"
#include "effects/dynamics/rate_limits.h"
#include "platform/numeric/vector_math.h"
#include "sonavex/params/delay.h"

namespace sonavex {
namespace {

using namespace params::delay;
using namespace delay_scale;

constexpr int16_t kMaxLevelPercent = 100;
constexpr int16_t kMaxFeedbackPercent = 200;

constexpr ParamSpec kParams[] = {
    {54, ValueType::kUint32, Display::kRange, Unit::kMilliseconds, kLongestMs, kShortestMs, 1,
     1000},
    {55, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxLevelPercent, 0, 1, 100},
    {56, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxLevelPercent, 0, 1, 50},
    {57, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxFeedbackPercent, 0, 1, 50},
    {58, ValueType::kFloat, Display::kRange, Unit::kNone, 1, 0, 0.01, ToPosition(1000)},
};

float PercentToGain(int16_t percent) {
    return std::max(static_cast<float>(percent) * 0.01f, 0.0f);
}

}  // namespace

// The position is derived from the default time: 1000 ms lies between the knots 662 and 1180,
// which gives about 0.666.
FxDelay::FxDelay()
    : PlanarEffect(DSP_ID_DELAY, {.params = kParams, .takesInterleaved = true}),
      m_position(ToPosition(m_timeMs)) {}

HRESULT FxDelay::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    const auto settings = [this] {
        return std::tuple(m_timeMs, m_position, m_dryPercent, m_delayedPercent, m_feedbackPercent);
    };
    // Compared with the settings after clamping, so 9000 ms sent while 8000 is in force counts as
    // no change.
    const auto before = settings();
    // Applies the upper limit only. kTime adds a lower one, because ToPosition needs at least
    // kShortestMs.
    const auto atMost = [value](int16_t most) { return std::min(ReadParam<int16_t>(value), most); };
    switch (index) {
        case kTime:
            m_timeMs = std::max(atMost(kLongestMs), kShortestMs);
            m_position = ToPosition(m_timeMs);
            break;
        case kPosition:
            // A NaN would pass through the clamp and reach the conversion to an integer in ToMs,
            // which is undefined for it.
            if (!std::isfinite(ReadParam<float>(value))) return E_INVALIDARG;
            m_position = std::clamp(ReadParam<float>(value), 0.0f, 1.0f);
            // The position stays as given and is not recomputed from the rounded time, so a slider
            // reads back where it was put. Position 0.5 falls halfway between the knots 236 and
            // 372, at about 304 ms.
            m_timeMs = ToMs(m_position);
            break;
        case kDryLevel: m_dryPercent = atMost(kMaxLevelPercent); break;
        case kDelayedLevel: m_delayedPercent = atMost(kMaxLevelPercent); break;
        case kFeedback: m_feedbackPercent = atMost(kMaxFeedbackPercent); break;
        default: return E_INVALIDARG;
    }
    // The values in force again keep the echoes on their way.
    return m_initialised && settings() != before ? Configure() : S_OK;
}

HRESULT FxDelay::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kTime: return WriteParam<int32_t>(value, m_timeMs);
        case kDryLevel: return WriteParam<int32_t>(value, m_dryPercent);
        case kDelayedLevel: return WriteParam<int32_t>(value, m_delayedPercent);
        case kFeedback: return WriteParam<int32_t>(value, m_feedbackPercent);
        case kPosition: return WriteParam<float>(value, m_position);
        default: return E_INVALIDARG;
    }
}

HRESULT FxDelay::Reset() {
    const CAutoLock lock(m_lock);
    for (std::size_t c = 0; c < Channels(); ++c) m_lines[c].Clear();
    return S_OK;
}

HRESULT FxDelay::CheckFormat(const AudioFormat& format) const {
    // The limit on the rate also limits memory: at 8000 ms each line holds eight times the rate in
    // samples.
    return format.nSamplesPerSec <= dynamics::kHighestRateHz ? S_OK : E_INVALIDARG;
}

HRESULT FxDelay::Configure() {
    // Widened before the multiplication, and rounded down to whole frames: 10 ms at 44100 Hz give
    // 441.
    const uint64_t delayFrames = static_cast<uint64_t>(m_timeMs) * SampleRate() / 1000;
    for (std::size_t c = 0; c < Channels(); ++c) m_lines[c].Resize(delayFrames);
    return S_OK;
}

PlanarEffect::BlockFrames FxDelay::PreferredBlock() const {
    const std::size_t frames = FramesInFractionOfSecond(50);
    return {frames, frames};
}

HRESULT FxDelay::ProcessBlock(PlanarBlock& block) {
    const CDelayLine::Gains gains{PercentToGain(m_dryPercent), PercentToGain(m_delayedPercent),
                                  PercentToGain(m_feedbackPercent)};
    for (std::size_t c = 0; c < block.channels; ++c) {
        m_lines[c].Process(gains, block.In(c), block.Out(c));
        // Only the output is clipped. The line keeps the unclipped values, which may grow far past
        // full scale when the feedback is above 100 percent.
        numeric::Clamp(block.Out(c), -1.0f, 1.0f, block.Out(c));
    }
    return S_OK;
}

}  // namespace sonavex
