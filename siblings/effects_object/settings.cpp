/*
 * Keeps the effects object's settings as integer codes and turns them into decibels, fractions and
 * channel gains when a stage asks. Writes enter by effect and parameter, with the tone effect
 * handed on to its own pair of methods, and reads take the same route back. Values are clamped or
 * checked against their range before they are stored, so the conversions index their tables
 * without checking again. Switching the tone effect off leaves its codes in place, and they apply
 * again once it is back on.
 */
#include "siblings/effects_object/settings.h"

#include <algorithm>

namespace sonavex::companion {
namespace {

using namespace effects_object;

/// In dB, from preset 1 on.
constexpr int8_t kBandPresets[][kBandCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // flat
    {6, 5, 4, 2, 0, 0, 0, 0, 0, 0},          // bass boost
    {-6, -5, -4, -2, 0, 0, 0, 0, 0, 0},      // bass cut
    {0, 0, 0, 0, 0, 0, 2, 4, 5, 6},          // treble boost
    {0, 0, 0, 0, 0, 0, -2, -4, -5, -6},      // treble cut
    {6, 4, 1, 0, -1, -1, 0, 1, 4, 5},        // loudness
    {-9, -6, -3, 0, 1, 2, 4, 3, 0, -3},      // speech
    {4, 3, 2, -1, -2, -1, 1, 3, 4, 4},       // rock
    {-1, 0, 2, 3, 4, 3, 1, 0, -1, -1},       // pop
    {3, 2, 1, 2, -1, -1, 0, 1, 2, 3},        // jazz
    {3, 3, 2, 1, -1, -1, 0, 2, 3, 3},        // classical
    {5, 6, 3, 0, -1, -2, 0, 2, 4, 3},        // dance
    {3, 3, 2, 1, 1, 1, 2, 3, 3, 2},          // acoustic
    {-6, -2, 3, 3, 1, 0, 0, 1, 2, 2},        // small speakers
    {-12, -9, -4, 0, 3, 4, 3, -2, -8, -12},  // radio
};

/// From kWidthNormal on.
constexpr float kStereoWidths[] = {1.0f, 0.5f, 1.5f};

/// From kSurroundBalanced on.
constexpr struct {
    float centre;
    float surround;
} kSurroundGains[] = {{0.707f, 0.707f}, {1.0f, 0.35f}, {0.5f, 1.0f}};

constexpr bool IsBand(uint32_t param) {
    return param >= 1 && param <= kBandCount;
}

constexpr bool IsRoomSetting(uint32_t param) {
    return param >= kRoomSize && param <= kRoomAmount;
}

/// 0 for an unknown code.
constexpr std::size_t ChannelsOf(uint32_t layout) {
    switch (layout) {
        case kLayoutStereo: return 2;
        case kLayout5Point1: return 6;
        case kLayout7Point1: return 8;
        default: return 0;
    }
}

// Serves settings whose codes form one unbroken range, both ends included. The check comes before
// the write, so a refused value leaves the old one standing.
bool Choose(uint32_t& setting, uint32_t value, uint32_t first, uint32_t last) {
    if (value < first || value > last) return false;
    setting = value;
    return true;
}

}  // namespace

Settings::Settings() {
    m_bandCodes.fill(kFlatBandCode);
}

bool Settings::Set(uint32_t effect, uint32_t param, uint32_t value) {
    if (effect == kTone) return SetTone(param, value);
    if (effect == kVoiceRemoval && param == kSwitch) {
        m_voiceRemoval = value != 0;
        return true;
    }
    if (effect == kStereoWidth && param == kWidthMode)
        return Choose(m_widthMode, value, kWidthNormal, kWidthWide);
    if (effect == kSurround && param == kSurroundMode)
        return Choose(m_surroundMode, value, kSurroundBalanced, kSurroundAmbient);
    return false;
}

std::optional<uint32_t> Settings::Get(uint32_t effect, uint32_t param) const {
    if (effect == kTone) return GetTone(param);
    if (effect == kVoiceRemoval && param == kSwitch) return m_voiceRemoval;
    if (effect == kStereoWidth && param == kWidthMode) return m_widthMode;
    if (effect == kSurround && param == kSurroundMode) return m_surroundMode;
    return std::nullopt;
}

bool Settings::SetTone(uint32_t param, uint32_t value) {
    // Read as signed, so that a negative quantity passed through the unsigned parameter is clamped
    // to 0: 0xFFFFFFFF becomes -1 and then 0, not the maximum.
    const auto quantity = static_cast<int32_t>(value);
    if (param == kSwitch) {
        m_tone = value != 0;
    } else if (IsBand(param)) {
        m_bandCodes[param - 1] = std::clamp(quantity, 0, 2 * kFlatBandCode);
        // A band set by hand no longer matches a preset, so the preset reads back as 0.
        m_bandPreset = 0;
    } else if (IsRoomSetting(param)) {
        // Room codes lie in the order size, decay, amount, which RoomSettings relies on when it
        // fills a Room by position.
        m_roomCodes[param - kRoomSize] = std::clamp(quantity, 0, kRoomScale);
    } else {
        return param == kBandPreset && SetBandPreset(value);
    }
    return true;
}

std::optional<uint32_t> Settings::GetTone(uint32_t param) const {
    if (param == kSwitch) return m_tone;
    if (IsBand(param)) return m_bandCodes[param - 1];
    if (IsRoomSetting(param)) return m_roomCodes[param - kRoomSize];
    if (param == kBandPreset) return m_bandPreset;
    return std::nullopt;
}

bool Settings::SetBandPreset(uint32_t preset) {
    // Preset n is row n - 1 of the table, so the row count is itself a valid preset. Preset 0 is
    // accepted too, but leaves the band codes as they are.
    if (!Choose(m_bandPreset, preset, 0, std::size(kBandPresets))) return false;
    if (preset > 0) {
        std::ranges::transform(kBandPresets[preset - 1], m_bandCodes.begin(),
                               [](int db) { return kFlatBandCode + db * kBandCodesPerDb; });
    }
    return true;
}

bool Settings::SetLayout(uint32_t code) {
    // Only codes with a known channel count are stored, so MixFor never gets 0 channels from a
    // stored layout.
    if (ChannelsOf(code) == 0) return false;
    m_layout = code;
    return true;
}

BandGainsDb Settings::BandGains() const {
    BandGainsDb gains{};
    if (!m_tone) return gains;
    std::ranges::transform(m_bandCodes, gains.begin(), [](int32_t code) {
        // Undoes the preset formula: a code kBandCodesPerDb above the flat one gives 1 dB. The
        // cast keeps fractions of a decibel.
        return static_cast<double>(code - kFlatBandCode) / kBandCodesPerDb;
    });
    return gains;
}

Room Settings::RoomSettings() const {
    constexpr double kScale = kRoomScale;
    // An empty Room has amount 0, so no reverberation is asked for while tone is off.
    if (!m_tone) return {};
    return {m_roomCodes[0] / kScale, m_roomCodes[1] / kScale, m_roomCodes[2] / kScale};
}

LayoutMix Settings::MixFor(std::size_t inputChannels) const {
    // Until a layout is accepted, the input's channel count passes through and the width and
    // surround modes have no say, although Layout() reports stereo.
    if (!m_layout) return {inputChannels};
    const auto& gains = kSurroundGains[m_surroundMode - kSurroundBalanced];
    return {ChannelsOf(*m_layout), kStereoWidths[m_widthMode - kWidthNormal], gains.centre,
            gains.surround};
}

}  // namespace sonavex::companion
