#pragma once

#include <algorithm>
#include <cmath>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {

inline void Append(Sound& sound, const Sound& more) {
    for (std::size_t c = 0; c < more.channels.size(); ++c)
        sound.channels[c].insert(sound.channels[c].end(), more[c].begin(), more[c].end());
}

/// Streams a sound and ends the pass with empty blocks.
inline Sound WholePass(host::EffectDriver& effect, const Sound& input) {
    Sound out = Stream(effect, input);
    Append(out, Drain(effect));
    return out;
}

/// Sends a sound as one block and then empty ones, never offering more than this room.
inline Sound PassThroughNarrowRoom(IEffectInstance& effect, const Sound& input,
                                   std::size_t roomFrames) {
    const Sound empty{input.rate, std::vector<Signal>(input.channels.size())};
    Sound out = ProcessOnce(effect, input, roomFrames).sound;
    for (Sound more; (more = ProcessOnce(effect, empty, roomFrames).sound).Frames() > 0;)
        Append(out, more);
    return out;
}

/// How far the strongest tone lies from the expected one.
inline double CentsOff(SignalView signal, double expectedHz, uint32_t rate = kRate) {
    return 1200 * std::log2(DominantFrequency(signal, 20, rate / 2.0, rate) / expectedHz);
}

inline std::size_t PeakPosition(SignalView signal) {
    return std::ranges::max_element(signal, {}, [](float x) { return std::abs(x); }) -
           signal.begin();
}

}  // namespace sonavex::test
