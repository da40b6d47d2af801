/*
 * Runs each channel through a short delay line whose delay follows one shared oscillator table,
 * and feeds the delayed sample back into the line. Settings arrive through TakeParam, Rebuild
 * turns them into the table, and Render reads it at a place shifted for each further channel. The
 * write position moves backwards, so adding a delay to it finds the older sample. Clear empties
 * the lines and puts both positions back to their start.
 */
#include "framework/builtin/modulation/flanger.h"

#include "sonavex/params/modulation.h"

namespace sonavex {
namespace {

using namespace params::flanger;

// The longest delay of 30 ms plus the greatest depth of 10 ms; at 48 kHz, 1920 frames and the
// spare ones.
constexpr float kLineSeconds = 0.04f;
/// Keeps the longest delay from wrapping onto the newest sample.
constexpr std::size_t kSpareFrames = 2;

constexpr ParamSpec kParams[] = {
    {80, ValueType::kFloat, Display::kFader, Unit::kMilliseconds, 30, 0, 0.3, 0},
    {81, ValueType::kFloat, Display::kFader, Unit::kMilliseconds, 10, 0, 0.1, 0},
    {82, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, -1, 0.02, -1},
    {83, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 0},
    {84, ValueType::kFloat, Display::kFader, Unit::kHertz, 10, 0.1, 0.099, 0.1},
    {85, ValueType::kInt32, Display::kList, Unit::kNone, 1, 0, 1, 0},
    {86, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 0},
    {87, ValueType::kUint32, Display::kPlain, Unit::kNone, UINT32_MAX, 0, 1, 0},
    {88, ValueType::kFlangerPreset, Display::kList, Unit::kNone, 5, 0, {}, 1},
};

constexpr CFlanger::Settings kPresets[] = {
    {0.0f, 0.003f, 0.6f, 0.4f, 0.23f, LfoShape::kTriangle, 0.8f},
    {0.0f, 0.002f, 0.7f, 0.8f, 1.0f, LfoShape::kSine, 0.25f},
    {0.0f, 0.002f, 0.7f, 0.8f, 6.0f, LfoShape::kSine, 0.2f},
    {0.0037f, 0.002f, 0.68f, 1.0f, 9.0f, LfoShape::kSine, 0.25f},
    {0.006f, 0.002f, 0.8f, 0.65f, 2.0f, LfoShape::kSine, 0.25f},
};

/// Its blocks of 100 ms; the delay lines are shorter.
constexpr double kHeldSeconds = 0.1;

}  // namespace

CFlanger::CFlanger() : ModulationEngine(kParams, kHeldSeconds) {}

// Delay and depth come in milliseconds and are kept in seconds, so the limits 0.03 and 0.01 match
// the 30 and 10 in kParams. A true result makes the base class rebuild the sweep.
bool CFlanger::TakeParam(uint32_t index, const void* value) {
    switch (index) {
        case kDelay: return TakeSeconds(value, 0.0f, 0.03f, m_settings.delaySeconds);
        case kDepth: return TakeSeconds(value, 0.0f, 0.01f, m_settings.depthSeconds);
        case kFeedback: return TakeInRange(value, -1.0f, 1.0f, m_settings.feedback);
        case kMix: return TakeInRange(value, 0.0f, 1.0f, m_settings.mix);
        case kRate: return TakeInRange(value, 0.1f, 10.0f, m_settings.rateHz);
        case kWaveform:
            return TakeInRange(value, LfoShape::kSine, LfoShape::kTriangle, m_settings.waveform);
        case kStereoPhase: return TakeInRange(value, 0.0f, 1.0f, m_settings.stereoPhase);
        case kLfoOffset: return TakeLfoOffset(value);
        case kPreset: return TakePreset(value, kPresets, m_settings);
        default: return false;
    }
}

HRESULT CFlanger::GetParam(uint32_t index, void* value) {
    switch (index) {
        case kDelay: return WriteParam<float>(value, m_settings.delaySeconds * 1000.0f);
        case kDepth: return WriteParam<float>(value, m_settings.depthSeconds * 1000.0f);
        case kFeedback: return WriteParam<float>(value, m_settings.feedback);
        case kMix: return WriteParam<float>(value, m_settings.mix);
        case kRate: return WriteParam<float>(value, m_settings.rateHz);
        case kWaveform: return WriteParam<LfoShape>(value, m_settings.waveform);
        case kStereoPhase: return WriteParam<float>(value, m_settings.stereoPhase);
        case kLfoOffset: return WriteParam<uint32_t>(value, m_lfoOffset);
        case kPreset: return WriteParam<uint32_t>(value, m_preset.Number());
        default: return S_OK;
    }
}

void CFlanger::AllocateChannels(std::size_t count) {
    m_channels.assign(count, {std::vector<float>(ToWholeFrames(kLineSeconds) + kSpareFrames)});
}

// The sweep runs from the delay alone up to delay plus depth and begins at the shortest delay. The
// lines are not touched, so sound already in them plays on after a change.
void CFlanger::Rebuild() {
    BuildLfoTable(m_settings.waveform, m_delayFrames.SetPeriod(SampleRate(), m_settings.rateHz),
                  ToFrames(m_settings.delaySeconds),
                  ToFrames(m_settings.delaySeconds + m_settings.depthSeconds), kLfoLowestPhase);
    m_delayFrames.Rewind(m_lfoOffset);
}

void CFlanger::Clear() {
    for (Channel& channel : m_channels) {
        std::ranges::fill(channel.line, 0.0f);
        // The last delayed sample has to go too, or it would feed old sound into the emptied line.
        channel.feedbackSample = 0.0f;
    }
    m_writePosition = 0;
    m_delayFrames.Rewind(m_lfoOffset);
}

void CFlanger::Render(std::span<const Plane> planes, std::size_t frames) {
    const Settings settings = m_settings;
    const float feedback = LoopFeedback(settings.feedback);
    // The two gains add up to 1: a mix of 0 gives only the input, 0.25 gives 0.8 and 0.2, and 1
    // gives halves.
    const float dryGain = 1.0f / (1.0f + settings.mix);
    const float wetGain = settings.mix / (1.0f + settings.mix);
    const std::span<const float> sweep = m_delayFrames.Table();
    const std::size_t lineLength = m_channels.front().line.size();

    // The value from Next is not used; the call moves the shared position once per frame, after
    // every channel has read it.
    for (std::size_t i = 0; i < frames; ++i, m_delayFrames.Next()) {
        m_writePosition = (m_writePosition == 0 ? lineLength : m_writePosition) - 1;
        for (std::size_t c = 0; c < planes.size(); ++c) {
            const float lag = static_cast<float>(sweep.size() * c) * settings.stereoPhase;
            const float rounded = lag + static_cast<float>(m_delayFrames.Position()) + 0.5f;
            // Channels beyond the second can lag by more than one period, hence a loop. With 1000
            // entries, a stereo phase of 1 and position 400, the third channel arrives at 2400 and
            // wraps to 400.
            auto entry = static_cast<std::size_t>(rounded);
            while (entry >= sweep.size()) entry -= sweep.size();

            Channel& channel = m_channels[c];
            const float x = planes[c].in[i];
            // Written before the line is read, so a delay of zero returns this very sample. The
            // feedback added is the delayed sample of the previous frame.
            channel.line[m_writePosition] = channel.feedbackSample * feedback + x;
            channel.feedbackSample =
                LineTap(static_cast<float>(m_writePosition) + sweep[entry], lineLength)
                    .Read(channel.line);
            planes[c].out[i] = ClampToFullScale(x * dryGain + channel.feedbackSample * wetGain);
        }
    }
}

}  // namespace sonavex
