#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {

inline constexpr host::Layout kInterleaved = host::Layout::kInterleaved;

/// Unrelated noise in every channel.
inline Sound Noise(std::size_t channels, std::size_t frames, double rms = 0.1,
                   uint32_t rate = kRate) {
    Sound sound{rate, {}};
    for (uint32_t c = 0; c < channels; ++c)
        sound.channels.push_back(WhiteNoise(rms, frames, c + 1));
    return sound;
}

/// What a stream of that width makes of a sound.
inline Sound Quantised(const Sound& sound, uint32_t bits) {
    return ToSound(ToClip(sound, bits));
}

inline Sound ApplyAt(uint32_t bits, std::string_view effect, const Sound& input,
                     std::vector<std::string> settings = {}) {
    return RunRecipe(effect, input, {.settings = std::move(settings)}, bits).sound;
}

inline double GainDb(SignalView in, SignalView out) {
    return RmsDb(out) - RmsDb(in);
}

struct BytesAnswer {
    HRESULT result;
    std::vector<uint8_t> bytes;
};

/// One ProcessData call on a single buffer of exactly the larger of the block and the room.
inline BytesAnswer ProcessInPlace(IEffectInstance& effect, std::span<const uint8_t> block,
                                  std::size_t room) {
    std::vector<uint8_t> buffer(std::max(block.size(), room));
    std::ranges::copy(block, buffer.begin());
    auto outBytes = static_cast<int32_t>(room);
    const HRESULT result = effect.ProcessData(buffer.data(), static_cast<int32_t>(block.size()),
                                              buffer.data(), &outBytes);
    buffer.resize(Succeeded(result) ? outBytes : 0);
    return {result, buffer};
}

}  // namespace sonavex::test
