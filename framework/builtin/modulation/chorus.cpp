/*
 * Mixes the input with several delayed copies of itself, read from one circular delay line per
 * channel. A parameter change passes through TakeParam into m_settings, and Rebuild then turns the
 * settings into one delay table and level per voice. Render steps each voice's table once per
 * frame and uses the resulting taps for every channel, so the channels sweep together. The lines
 * are sized when the format is set and keep their contents when a parameter changes.
 */
#include "framework/builtin/modulation/chorus.h"

#include <array>

#include "sonavex/params/modulation.h"

namespace sonavex {
namespace {

using namespace params::chorus;

constexpr uint32_t kMaxVoices = 16;
// The longest delay of 0.1 s plus the greatest depth of 0.01 s. Widening either range below calls
// for a longer line, or the taps would reach past its oldest sample.
constexpr float kLineSeconds = 0.11f;

constexpr ParamSpec kParams[] = {
    {65, ValueType::kUint32, Display::kFader, Unit::kFactor, kMaxVoices, 1, 1, 1},
    {66, ValueType::kFloat, Display::kFader, Unit::kMilliseconds, 100, 20, 0.8, 20},
    {67, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 0},
    {68, ValueType::kFloat, Display::kFader, Unit::kHertz, 5, 0.1, 0.049, 0.1},
    {69, ValueType::kFloat, Display::kFader, Unit::kMilliseconds, 10, 0, 0.1, 0},
    {70, ValueType::kUint32, Display::kPlain, Unit::kNone, UINT32_MAX, 0, 1, 0},
    {79, ValueType::kChorusPreset, Display::kList, Unit::kNone, 6, 0, {}, 1},
    {93, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 1},
    {94, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 1},
};

// Fields follow the order of Settings, in seconds rather than the milliseconds the host sees: the
// first preset has 2 voices, a 70 ms delay and a 3 ms depth.
constexpr CChorus::Settings kPresets[] = {
    {2, 0.07f, 0.05f, 1.55f, 0.003f, 0.8f, 0.8f},
    {12, 0.02f, 0.1f, 1.5f, 0.005f, 0.6f, 0.5f},
    {5, 0.02f, 0.2f, 1.5f, 0.005f, 0.8f, 0.8f},
    {4, 0.043f, 0.8f, 0.6f, 0.0024f, 0.6f, 0.5f},
    {10, 0.0576f, 0.6f, 0.85f, 0.0026f, 0.6f, 0.4f},
    {16, 0.03783f, 0.4f, 1.49f, 0.0053f, 0.5f, 0.4f},
};

/// The range of a setting, and the distance between neighbouring voices.
struct Spread {
    // The step has to be small against the range: if no neighbour of the centre fitted, the loop
    // in Around would not end.
    float min;
    float max;
    float step;

    /// The centre, then alternately below and above it as far as the range allows, and again.
    std::array<float, kMaxVoices> Around(float centre) const {
        std::array<float, kMaxVoices> values{centre};
        std::size_t count = 1;
        for (int distance = 1; count < kMaxVoices; ++distance) {
            const float offset = static_cast<float>(distance) * step;
            for (const float candidate : {centre - offset, centre + offset}) {
                // The count is tested here as well as in the outer loop, since the first of a pair
                // may fill the last slot. With kRates around 0.1, candidates below the range drop
                // out and the values run 0.1, 0.4, 0.7 and so on.
                if (candidate >= min && candidate <= max && count < kMaxVoices)
                    values[count++] = candidate;
            }
            // Both sides have left the range, so the next pass starts again one step from the
            // centre. Depths need this: their range holds only ten steps, too few for sixteen
            // voices.
            if (centre - offset < min && centre + offset > max) distance = 0;
        }
        return values;
    }
};

constexpr Spread kDelays{0.02f, 0.1f, 0.005f};
constexpr Spread kLevels{0.0f, 1.0f, 0.06f};
constexpr Spread kDepths{0.0f, 0.01f, 0.001f};
constexpr Spread kRates{0.1f, 5.0f, 0.3f};

/// Its blocks of 100 ms, and delay lines for the longest delay and depth.
constexpr double kHeldSeconds = 0.115;

}  // namespace

CChorus::CChorus() : ModulationEngine(kParams, kHeldSeconds) {}

// Changing a single setting means the settings no longer match a preset, so its number is dropped.
// The oscillator offset belongs to no preset and leaves the number alone.
bool CChorus::TakeParam(uint32_t index, const void* value) {
    if (index == kLfoOffset) return TakeLfoOffset(value);
    if (index == kPreset) return TakePreset(value, kPresets, m_settings);
    if (!TakeSetting(index, value)) return false;
    m_preset.Forget();
    return true;
}

bool CChorus::TakeSetting(uint32_t index, const void* value) {
    switch (index) {
        case kVoices: return TakeInRange(value, 1u, kMaxVoices, m_settings.voices);
        case kDelay: return TakeSeconds(value, kDelays.min, kDelays.max, m_settings.delaySeconds);
        case kVoiceLevel:
            return TakeInRange(value, kLevels.min, kLevels.max, m_settings.voiceLevel);
        case kRate: return TakeInRange(value, kRates.min, kRates.max, m_settings.rateHz);
        case kDepth: return TakeSeconds(value, kDepths.min, kDepths.max, m_settings.depthSeconds);
        case kDry: return TakeInRange(value, 0.0f, 1.0f, m_settings.dry);
        case kWet: return TakeInRange(value, 0.0f, 1.0f, m_settings.wet);
        default: return false;
    }
}

// SetParam in the base class compares new values with what this returns, so each value has to be
// in the host's units: a delay of 0.02 s is reported as 20 ms. An unknown index succeeds and
// writes nothing.
HRESULT CChorus::GetParam(uint32_t index, void* value) {
    switch (index) {
        case kVoices: return WriteParam<uint32_t>(value, m_settings.voices);
        case kDelay: return WriteParam<float>(value, m_settings.delaySeconds * 1000.0f);
        case kVoiceLevel: return WriteParam<float>(value, m_settings.voiceLevel);
        case kRate: return WriteParam<float>(value, m_settings.rateHz);
        case kDepth: return WriteParam<float>(value, m_settings.depthSeconds * 1000.0f);
        case kLfoOffset: return WriteParam<uint32_t>(value, m_lfoOffset);
        case kPreset: return WriteParam<uint32_t>(value, m_preset.Number());
        case kDry: return WriteParam<float>(value, m_settings.dry);
        case kWet: return WriteParam<float>(value, m_settings.wet);
        default: return S_OK;
    }
}

// New lines may be shorter than the old ones, so m_writePosition is valid again only after Clear,
// which SetInputType calls later.
void CChorus::AllocateChannels(std::size_t count) {
    m_lines.assign(count, std::vector<float>(ToWholeFrames(kLineSeconds)));
}

void CChorus::Rebuild() {
    const auto delays = kDelays.Around(m_settings.delaySeconds);
    const auto levels = kLevels.Around(m_settings.voiceLevel);
    const auto depths = kDepths.Around(m_settings.depthSeconds);
    const auto rates = kRates.Around(m_settings.rateHz);

    // Built aside, so that a failed allocation leaves the voices playable.
    std::vector<Voice> voices(m_settings.voices);
    // Room for the highest voice count is set aside here so that Render can add its taps without
    // allocating.
    m_taps.reserve(kMaxVoices);
    for (std::size_t v = 0; v < voices.size(); ++v) {
        voices[v].level = levels[v];
        const std::span<float> table = voices[v].delayFrames.SetPeriod(SampleRate(), rates[v]);
        // Odd voices swing on both sides of their own delay, starting at its shortest. Even
        // voices, the first among them, sweep between zero and their own depth.
        if (v % 2 == 1) {
            BuildLfoTable(LfoShape::kTriangle, table, ToFrames(delays[v] - depths[v]) - 1.0f,
                          ToFrames(delays[v] + depths[v]) - 1.0f, kLfoLowestPhase);
        } else {
            BuildLfoTable(LfoShape::kSine, table, 0.0f, ToFrames(depths[v]), 0.0f);
        }
        // This has to follow SetPeriod, because the offset is wrapped to the table's length, which
        // differs from voice to voice.
        voices[v].delayFrames.Rewind(m_lfoOffset);
    }
    m_voices = std::move(voices);
}

void CChorus::Clear() {
    for (std::vector<float>& line : m_lines) std::ranges::fill(line, 0.0f);
    for (Voice& voice : m_voices) voice.delayFrames.Rewind(m_lfoOffset);
    m_writePosition = 0;
}

void CChorus::Render(std::span<const Plane> planes, std::size_t frames) {
    const std::size_t lineLength = m_lines.front().size();
    for (std::size_t i = 0; i < frames; ++i) {
        // The lines are read before the frame is written, so a delay below one frame mixes the
        // newest entry with the oldest.
        m_taps.clear();
        // Adding one line length keeps the position from going negative: at write position 5 in a
        // line of 5280 entries, a delay of 100 gives 5185. LineTap wraps the result.
        const auto now = static_cast<float>(m_writePosition + lineLength);
        for (Voice& voice : m_voices)
            m_taps.emplace_back(now - voice.delayFrames.Next(), lineLength);

        for (std::size_t c = 0; c < planes.size(); ++c) {
            const float x = planes[c].in[i];
            float voices = 0.0f;
            for (std::size_t v = 0; v < m_voices.size(); ++v)
                voices += m_voices[v].level * m_taps[v].Read(m_lines[c]);
            m_lines[c][m_writePosition] = x;
            planes[c].out[i] = ClampToFullScale(voices * m_settings.wet + x * m_settings.dry);
        }
        if (++m_writePosition == lineLength) m_writePosition = 0;
    }
}

}  // namespace sonavex
