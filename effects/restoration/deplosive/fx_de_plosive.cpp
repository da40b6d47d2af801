/*
 * Runs one de-plosive engine per channel behind the planar effect interface. Parameter writes are
 * clamped into a single settings struct, which ApplySettings copies to the engines so that all
 * channels are treated alike. Configure creates the engines, so settings written before it are
 * only stored and take effect there. ProcessBlock feeds each channel to its engine, collects the
 * results in the shared output queue and delivers them from there.
 */
#include "effects/restoration/deplosive/fx_de_plosive.h"

#include <algorithm>

#include "sonavex/params/de_plosive.h"

namespace sonavex {
namespace {

using namespace params::de_plosive;

constexpr int32_t kMinCutoffHz = 100;
constexpr int32_t kMaxCutoffHz = 500;

constexpr ParamSpec kParams[] = {
    {140, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {141, ValueType::kUint32, Display::kRange, Unit::kHertz, kMaxCutoffHz, kMinCutoffHz, 1, 200},
    {142, ValueType::kUint32, Display::kRange, Unit::kNone, 100, 0, 1, 50},
    {143, ValueType::kUint32, Display::kRange, Unit::kNone, 100, 0, 1, 50},
    {144, ValueType::kUint32, Display::kList, Unit::kNone, kCustomPreset, 0, 1, 0},
};

// The order is that of PlosiveSettings: {120, 35, 70} is a cutoff of 120 Hz, strength 35 and
// sensitivity 70. The custom preset has no row, so kCustomPreset must not be used as an index.
constexpr PlosiveSettings kPresets[kCustomPreset] = {
    {200, 50, 50}, {180, 40, 40}, {120, 35, 70}, {200, 60, 70}, {300, 90, 70},
};

}  // namespace

FxDePlosive::FxDePlosive()
    : PlanarEffect(DSP_ID_DEPLOSIVE, {.params = kParams, .takesInterleaved = true}),
      m_settings(kPresets[0]) {}

HRESULT FxDePlosive::Configure() {
    m_engines.resize(Channels());
    // Fresh engines drop whatever the old ones still held, and know nothing of the settings until
    // ApplySettings has run.
    for (auto& engine : m_engines) engine = deplosive::CreateDePlosiveAttenuate(SampleRate());
    ApplySettings();
    m_output.SetChannels(Channels());
    return S_OK;
}

HRESULT FxDePlosive::Reset() {
    const CAutoLock lock(m_lock);
    m_lastBlock = false;
    return m_initialised ? Configure() : S_OK;
}

HRESULT FxDePlosive::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    const auto clamped = [value](int32_t low, int32_t high) {
        return std::clamp(ReadParam<int32_t>(value), low, high);
    };
    switch (index) {
        case kLastBlock: m_lastBlock = ReadParam<bool>(value); break;
        case kCutoff: Edit(m_settings.cutoffHz, clamped(kMinCutoffHz, kMaxCutoffHz)); break;
        case kSensitivity: Edit(m_settings.sensitivity, clamped(0, 100)); break;
        case kStrength: Edit(m_settings.strength, clamped(0, 100)); break;
        case kPreset: SelectPreset(ReadParam<int32_t>(value)); break;
        default: return E_INVALIDARG;
    }
    if (m_initialised) ApplySettings();
    return S_OK;
}

HRESULT FxDePlosive::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kLastBlock: return WriteParam<bool>(value, m_lastBlock);
        case kCutoff: return WriteParam<int32_t>(value, m_settings.cutoffHz);
        case kSensitivity: return WriteParam<int32_t>(value, m_settings.sensitivity);
        case kStrength: return WriteParam<int32_t>(value, m_settings.strength);
        case kPreset: return WriteParam<int32_t>(value, m_preset);
        default: return E_INVALIDARG;
    }
}

void FxDePlosive::Edit(int32_t& setting, int32_t value) {
    // Writing the value already in force keeps the preset: under preset 0, a cutoff of 200 changes
    // nothing, while 210 switches to custom.
    if (setting != value) m_preset = kCustomPreset;
    setting = value;
}

/// The custom preset starts from whatever is in force.
void FxDePlosive::SelectPreset(int32_t preset) {
    // A negative or too large number counts as custom as well, and leaves the settings alone.
    m_preset = preset >= 0 && preset < kCustomPreset ? preset : kCustomPreset;
    if (m_preset != kCustomPreset) m_settings = kPresets[m_preset];
}

void FxDePlosive::ApplySettings() {
    for (const auto& engine : m_engines) {
        engine->SetCutoff(m_settings.cutoffHz);
        engine->SetSensitivity(m_settings.sensitivity);
        engine->SetStrength(m_settings.strength);
    }
}

HRESULT FxDePlosive::ProcessBlock(PlanarBlock& block) {
    for (std::size_t c = 0; c < block.channels; ++c) {
        m_engines[c]->Process(block.In(c), m_output[c]);
        // The flush must follow Process, so that the last samples are in the engine before it is
        // emptied. The flag stays set until it is written again or Reset clears it.
        if (m_lastBlock) m_engines[c]->Flush(m_output[c]);
    }
    m_output.Deliver(block);
    return S_OK;
}

}  // namespace sonavex
