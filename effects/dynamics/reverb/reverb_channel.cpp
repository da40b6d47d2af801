#include "effects/dynamics/reverb/reverb_channel.h"

#include <sox.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/numeric/simd.h"
#include "platform/system/module.h"

namespace sonavex::reverbv2 {
namespace {

/// libsox and the libraries behind it never free what they allocate for themselves, some of it as
/// they load. Unloading them with this module would leak that each time, reverb or not.
[[maybe_unused]] const bool kSoxIsPinned = [] {
    PinModuleContaining(reinterpret_cast<const void*>(sox_find_effect));
    return true;
}();

constexpr std::size_t kMaxChunkFrames = 4096;

/// SoX clips at full scale, while a loud input rings up to five times as high. More headroom than
/// this would cost noise, since SoX rounds its input to 25 bits.
constexpr float kHeadroom = 16.0f;
constexpr float kSoxUnit = 0x1p31f / kHeadroom;

SONAVEX_HOT_LOOP void ToSoxSamples(std::span<const float> in, std::span<int32_t> out) {
    constexpr float kLargest = 0x1p31f - 128.0f;  // the last float that an int32_t holds
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float scaled = in[i] == in[i] ? in[i] * kSoxUnit : 0.0f;
        out[i] = static_cast<int32_t>(std::min(std::max(scaled, -kLargest), kLargest));
    }
}

SONAVEX_HOT_LOOP void MixWetAndDry(Levels levels, std::span<const int32_t> wet,
                                   std::span<const float> dry, std::span<float> out) {
    const float wetGain = levels.wet / kSoxUnit;
    for (std::size_t i = 0; i < dry.size(); ++i)
        out[i] = static_cast<float>(wet[i]) * wetGain + dry[i] * levels.dry;
}

bool SetOptions(sox_effect_t& effect, const Room& room) {
    // Whole numbers read the same in every locale. Any stereo depth but 0 would make the effect
    // write two channels.
    std::array<std::string, 7> options{"-w",
                                       std::to_string(room.reverberancePercent),
                                       std::to_string(room.hfDampingPercent),
                                       std::to_string(room.scalePercent),
                                       "0",  // stereo depth
                                       std::to_string(room.preDelayMs),
                                       "0"};  // wet gain in dB
    std::array<char*, options.size()> arguments{};
    std::ranges::transform(options, arguments.begin(),
                           [](std::string& text) { return text.data(); });
    return sox_effect_options(&effect, arguments.size(), arguments.data()) == SOX_SUCCESS;
}

}  // namespace

void ReverbChannel::EffectDeleter::operator()(sox_effect_t* effect) const {
    effect->clips = 0;  // or SoX would warn on the host's standard error
    sox_delete_effect(effect);
}

// The reverb needs no sox_init, and a second one in a process would abort the host.
ReverbChannel::ReverbChannel(uint32_t rateHz, const Room& room) {
    const sox_effect_handler_t* handler = sox_find_effect("reverb");
    if (!handler) throw std::runtime_error("libsox has no reverb");
    m_effect.reset(sox_create_effect(handler));
    m_effect->flows = 1;
    m_effect->in_signal = {static_cast<sox_rate_t>(rateHz), 1, 32, SOX_UNKNOWN_LEN, nullptr};
    m_effect->out_signal = m_effect->in_signal;

    // Starting sizes SoX's buffers by this global, and nothing checks a chunk against them later.
    m_input.resize(std::min(kMaxChunkFrames, sox_get_globals()->bufsiz));
    m_wet.resize(m_input.size());
    if (m_input.empty() || !SetOptions(*m_effect, room) ||
        m_effect->handler.start(m_effect.get()) != SOX_SUCCESS) {
        throw std::runtime_error("libsox cannot start its reverb");
    }
}

void ReverbChannel::Process(Levels levels, std::span<const float> in, std::span<float> out) {
    for (std::size_t first = 0; first < in.size(); first += m_input.size()) {
        const auto dry = in.subspan(first, std::min(m_input.size(), in.size() - first));
        ToSoxSamples(dry, m_input);
        std::size_t consumed = dry.size();
        std::size_t produced = dry.size();
        m_effect->handler.flow(m_effect.get(), m_input.data(), m_wet.data(), &consumed, &produced);

        if (levels.wet > 0.0f || levels.dry < 1.0f) {
            MixWetAndDry(levels, m_wet, dry, out.subspan(first));
        } else {
            std::memmove(&out[first], dry.data(), dry.size_bytes());
        }
    }
}

}  // namespace sonavex::reverbv2
