#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct sox_effect_t;

namespace sonavex::reverbv2 {

struct Room {
    uint32_t reverberancePercent;
    uint32_t hfDampingPercent;
    uint32_t scalePercent;
    uint32_t preDelayMs;
};

struct Levels {
    float wet;
    float dry;
};

/// One mono reverberator of libsox. Instances share nothing, and leave the library's global state
/// to the host, which may be using it too.
class ReverbChannel {
public:
    /// Throws std::runtime_error when libsox refuses. The rate must be a usable one: libsox
    /// crashes on very low rates and exits when it runs out of memory.
    ReverbChannel(uint32_t rateHz, const Room& room);

    /// Mixes the reverberation with the input, without delay or clipping. `out` may be `in`.
    void Process(Levels levels, std::span<const float> in, std::span<float> out);

private:
    struct EffectDeleter {
        void operator()(sox_effect_t* effect) const;
    };

    std::unique_ptr<sox_effect_t, EffectDeleter> m_effect;
    std::vector<int32_t> m_input;  // one chunk each
    std::vector<int32_t> m_wet;
};

}  // namespace sonavex::reverbv2
