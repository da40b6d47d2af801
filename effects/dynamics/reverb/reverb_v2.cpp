/*
 * Runs each channel of a block through its own ReverbChannel under one shared set of settings.
 * Settings other than the wet and dry levels go with m_channels: a change empties the vector, and
 * the next ProcessBlock builds new channels, which cuts the tail. The two levels are read afresh
 * for each block, so they change while the tail runs on. A preset writes several settings at once,
 * and changing a single one by hand drops the preset number to 0. Control and audio calls share
 * this state, so the public overrides hold m_lock.
 */
#include "effects/dynamics/reverb/reverb_v2.h"

#include <algorithm>

#include "effects/dynamics/rate_limits.h"

namespace sonavex::reverbv2 {
namespace {

using namespace params::reverb;

struct Preset {
    uint32_t reverberance;
    uint32_t roomScale;
    uint32_t wetLevel;
    uint32_t dryLevel;
};

/// Numbered from 1.
constexpr Preset kPresets[] = {
    {60, 70, 70, 100}, {50, 50, 70, 100}, {70, 80, 80, 90}, {70, 90, 100, 70}};
// Presets count from 1, which leaves 0 free to say that settings were changed one by one.
constexpr uint32_t kNoPreset = 0;
constexpr uint32_t kDefaultPreset = 1;
constexpr uint32_t kPresetPreDelayMs = 10;
constexpr uint32_t kInitialHfDamping = 50;  // although the table advertises 0

constexpr uint32_t kMaxPercent = 100;
constexpr uint32_t kMaxPreDelayMs = 500;

// The defaults 60, 70, 70, 10 and 100 repeat preset 1 with its pre-delay and have to change along
// with it.
constexpr ParamSpec kParams[] = {
    {214, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 60},
    {215, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 70},
    {216, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 70},
    {217, ValueType::kUint32, Display::kHidden, Unit::kNone, std::size(kPresets), 0, 1, 1},
    {218, ValueType::kUint32, Display::kRange, Unit::kMilliseconds, kMaxPreDelayMs, 0, 1, 10},
    {219, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 0},
    {220, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 0},
    {221, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxPercent, 0, 1, 100},
};

}  // namespace

Reverbv2::Reverbv2()
    : PlanarEffect(DSP_ID_REVERB,
                   {.params = kParams, .takesInterleaved = true, .takesNullWhenEmpty = true}) {
    RestoreDefaults();
}

HRESULT Reverbv2::SetInputType(const AudioFormat* format) {
    if (!IsFloatFormat(*format) || !IsWellFormed(*format) ||
        !dynamics::IsUsableRate(format->nSamplesPerSec)) {
        return E_INVALIDARG;
    }
    const CAutoLock lock(m_lock);
    // Compares with the format still in force, so it comes before the base call takes the new one.
    // An unchanged rate and channel count keep the tail.
    if (format->nSamplesPerSec != SampleRate() || format->nChannels != Channels())
        m_channels.clear();
    return PlanarEffect::SetInputType(format);
}

HRESULT Reverbv2::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    if (index >= m_settings.size()) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    const auto setting = ReadParam<uint32_t>(value);
    // The value in force again keeps the reverberation on its way; a refused preset stays refused.
    const bool isPresetInForce = setting != kNoPreset && setting <= std::size(kPresets);
    if (setting == m_settings[index] && (index != kPreset || isPresetInForce)) return S_OK;
    if (index == kPreset) return SelectPreset(setting);

    // The values are unsigned, so only the top needs a limit: 150 percent becomes 100, a pre-delay
    // of 800 ms becomes 500, and -1 reads as a huge number and ends at the maximum.
    m_settings[index] = std::min(setting, index == kPreDelay ? kMaxPreDelayMs : kMaxPercent);
    m_settings[kPreset] = kNoPreset;
    if (index != kWetLevel && index != kDryLevel) m_channels.clear();
    return S_OK;
}

HRESULT Reverbv2::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    if (index >= m_settings.size()) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    return WriteParam<uint32_t>(value, m_settings[index]);
}

HRESULT Reverbv2::SelectPreset(uint32_t number) {
    m_settings[kPreset] = number;  // even one that is refused
    // A refused number leaves the other settings and the running channels as they were, though
    // GetParam will report it.
    if (number == kNoPreset || number > std::size(kPresets)) return E_INVALIDARG;
    const Preset& preset = kPresets[number - 1];
    m_settings[kReverberance] = preset.reverberance;
    m_settings[kRoomScale] = preset.roomScale;
    m_settings[kWetLevel] = preset.wetLevel;
    m_settings[kDryLevel] = preset.dryLevel;
    m_settings[kPreDelay] = kPresetPreDelayMs;
    m_channels.clear();
    return S_OK;
}

void Reverbv2::RestoreDefaults() {
    // SelectPreset writes neither of these two, so they are set here.
    m_settings[kHfDamping] = kInitialHfDamping;
    m_settings[kStereoDepth] = 0;
    SelectPreset(kDefaultPreset);
}

HRESULT Reverbv2::Reset() {
    const CAutoLock lock(m_lock);
    RestoreDefaults();
    m_initialised = false;
    return S_OK;
}

HRESULT Reverbv2::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t* outBytes) {
    if (!outBytes) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    // A null input passes if it has zero bytes, in line with takesNullWhenEmpty in the
    // constructor.
    if (inBytes < 0 || (!in && inBytes > 0) || !out || *outBytes <= 0) return E_INVALIDARG;
    return PlanarEffect::ProcessData(in, inBytes, out, outBytes);
}

HRESULT Reverbv2::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                uint8_t* const* outPlanes, int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    if (!m_initialised && outBytes) {
        *outBytes = 0;
        return E_FAIL;
    }
    return PlanarEffect::ProcessPlanar(inPlanes, inBytes, outPlanes, outBytes);
}

HRESULT Reverbv2::ProcessBlock(PlanarBlock& block) {
    if (m_channels.size() != block.channels) Rebuild();
    // The cast comes before the division, since 70 / 100 in integers would be 0 and not 0.7.
    const Levels levels{static_cast<float>(m_settings[kWetLevel]) / kMaxPercent,
                        static_cast<float>(m_settings[kDryLevel]) / kMaxPercent};
    for (std::size_t c = 0; c < block.channels; ++c)
        m_channels[c].Process(levels, block.In(c), block.Out(c));
    return S_OK;
}

void Reverbv2::Rebuild() {
    // Filled by position, with the damping second, unlike the order in Preset.
    const Room room{m_settings[kReverberance], m_settings[kHfDamping], m_settings[kRoomScale],
                    m_settings[kPreDelay]};
    m_channels.clear();
    for (std::size_t c = 0; c < Channels(); ++c) m_channels.emplace_back(SampleRate(), room);
}

}  // namespace sonavex::reverbv2
