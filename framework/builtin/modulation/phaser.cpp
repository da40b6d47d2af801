#include "framework/builtin/modulation/phaser.h"

#include <cmath>
#include <numbers>

#include "sonavex/params/modulation.h"

namespace sonavex {
namespace {

using namespace params::phaser;

/// With feedback near 1 the sweep can pump the loop up without bound. Far above anything audible,
/// this keeps it from reaching infinity and then NaN.
constexpr float kFeedbackLimit = 1e12f;

constexpr ParamSpec kParams[] = {
    {71, ValueType::kUint32, Display::kFader, Unit::kFactor, CPhaser::kMaxStages, 1, 1, 1},
    {72, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 0},
    {73, ValueType::kFloat, Display::kFader, Unit::kHertz, 20, 0.1, 0.199, 0.1},
    {74, ValueType::kUint32, Display::kFader, Unit::kDegrees, 360, 0, 1, 0},
    {75, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, 0, 0.01, 0},
    {76, ValueType::kFloat, Display::kFader, Unit::kPercent, 1, -1, 0.02, -1},
    {77, ValueType::kUint32, Display::kPlain, Unit::kNone, UINT32_MAX, 0, 1, 0},
    {78, ValueType::kPhaserPreset, Display::kList, Unit::kNone, 7, 0, {}, 1},
};

constexpr CPhaser::Settings kPresets[] = {
    {6, 0.83f, 0.24f, 94, 0.89f, -0.83f}, {6, 0.5f, 0.8f, 0, 0.7f, 0.5f},
    {6, 0.5f, 5.0f, 0, 0.5f, 0.5f},       {1, 1.0f, 0.86f, 300, 0.83f, -0.61f},
    {4, 0.78f, 0.5f, 180, 1.0f, 0.9f},    {4, 1.0f, 1.44f, 232, 0.86f, 0.9f},
    {5, 0.5f, 1.5f, 300, 0.86f, 0.83f},
};

/// Its blocks of 100 ms.
constexpr double kHeldSeconds = 0.1;

}  // namespace

CPhaser::CPhaser() : ModulationEngine(kParams, kHeldSeconds) {}

bool CPhaser::TakeParam(uint32_t index, const void* value) {
    if (index == kLfoOffset) return TakeLfoOffset(value);
    if (index == kPreset) return TakePreset(value, kPresets, m_settings);
    if (!TakeSetting(index, value)) return false;
    m_preset.Forget();
    return true;
}

bool CPhaser::TakeSetting(uint32_t index, const void* value) {
    switch (index) {
        case kStages: return TakeInRange(value, 1u, kMaxStages, m_settings.stages);
        case kMix: return TakeInRange(value, 0.0f, 1.0f, m_settings.mix);
        case kRate: return TakeInRange(value, 0.1f, 20.0f, m_settings.rateHz);
        case kPhase: return TakeInRange(value, 0u, 360u, m_settings.phaseDeg);
        case kDepth: return TakeInRange(value, 0.0f, 1.0f, m_settings.depth);
        case kFeedback: return TakeInRange(value, -1.0f, 1.0f, m_settings.feedback);
        default: return false;
    }
}

HRESULT CPhaser::GetParam(uint32_t index, void* value) {
    switch (index) {
        case kStages: return WriteParam<uint32_t>(value, m_settings.stages);
        case kMix: return WriteParam<float>(value, m_settings.mix);
        case kRate: return WriteParam<float>(value, m_settings.rateHz);
        case kPhase: return WriteParam<uint32_t>(value, m_settings.phaseDeg);
        case kDepth: return WriteParam<float>(value, m_settings.depth);
        case kFeedback: return WriteParam<float>(value, m_settings.feedback);
        case kLfoOffset: return WriteParam<uint32_t>(value, m_lfoOffset);
        case kPreset: return WriteParam<uint32_t>(value, m_preset.Number());
        default: return S_OK;
    }
}

void CPhaser::Rebuild() {
    // The coefficient glides exponentially between 1 - depth and 1.
    const std::span<float> table = m_coefficient.SetPeriod(SampleRate(), m_settings.rateHz);
    const double step = 2.0 * std::numbers::pi * m_settings.rateHz / SampleRate();
    const double phase = m_settings.phaseDeg * std::numbers::pi / 180.0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double sweep =
            std::expm1(2.0 * (std::cos(static_cast<double>(i) * step + phase) + 1.0));
        table[i] = static_cast<float>(1.0 - m_settings.depth * sweep / std::expm1(4.0));
    }
    Clear();
}

void CPhaser::Clear() {
    std::ranges::fill(m_channels, Channel{});
    m_coefficient.Rewind(m_lfoOffset);
}

void CPhaser::Render(std::span<const Plane> planes, std::size_t frames) {
    const Settings settings = m_settings;
    const float feedback = LoopFeedback(settings.feedback);
    for (std::size_t i = 0; i < frames; ++i) {
        const float a = m_coefficient.Next();
        for (std::size_t c = 0; c < planes.size(); ++c) {
            Channel& channel = m_channels[c];
            const float x = planes[c].in[i];
            float v = channel.feedbackSample * feedback + x;
            for (float& state : std::span(channel.stages).first(settings.stages)) {
                const float previous = state;
                state = a * previous + v;
                v = previous - a * state;
            }
            channel.feedbackSample = std::min(std::max(v, -kFeedbackLimit), kFeedbackLimit);
            planes[c].out[i] = ClampToFullScale((1.0f - settings.mix) * x + settings.mix * v);
        }
    }
}

}  // namespace sonavex
