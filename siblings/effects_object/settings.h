#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "siblings/effects_object/equaliser.h"
#include "siblings/effects_object/layout_mixer.h"
#include "siblings/effects_object/room_reverb.h"

namespace sonavex::companion {

/// The settings of the effects object as the codes that it is given, and what they mean to its
/// stages. A refused setting changes nothing.
class Settings {
public:
    Settings();

    bool Set(uint32_t effect, uint32_t param, uint32_t value);
    std::optional<uint32_t> Get(uint32_t effect, uint32_t param) const;
    bool SetLayout(uint32_t code);
    uint32_t Layout() const { return m_layout.value_or(effects_object::kLayoutStereo); }

    BandGainsDb BandGains() const;
    Room RoomSettings() const;
    bool RemovesVoice() const { return m_voiceRemoval != 0; }
    LayoutMix MixFor(std::size_t inputChannels) const;

private:
    bool SetTone(uint32_t param, uint32_t value);
    std::optional<uint32_t> GetTone(uint32_t param) const;
    bool SetBandPreset(uint32_t preset);

    uint32_t m_tone = 0;
    std::array<int32_t, effects_object::kBandCount> m_bandCodes{};
    uint32_t m_bandPreset = 0;
    std::array<int32_t, 3> m_roomCodes{};
    uint32_t m_voiceRemoval = 0;
    std::optional<uint32_t> m_layout;
    uint32_t m_widthMode = effects_object::kWidthNormal;
    uint32_t m_surroundMode = effects_object::kSurroundBalanced;
};

}  // namespace sonavex::companion
