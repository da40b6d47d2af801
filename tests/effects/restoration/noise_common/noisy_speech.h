#pragma once

#include <cmath>
#include <limits>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {

/// Two seconds of white noise alone, then four of speech with that noise 18 dB below it.
struct NoisySpeech {
    static constexpr std::size_t kLeadFrames = Seconds(2);

    static const NoisySpeech& Get() {
        static const NoisySpeech instance;
        return instance;
    }

    /// Of the speech in a processed copy of `noisy`.
    double QualityDb(SignalView processed) const {
        return SiSdrDb(speech, Slice(processed, kLeadFrames));
    }

    Signal speech = Speech(Seconds(4));
    Signal noise = WhiteNoise(std::pow(10.0, (RmsDb(speech) - 18) / 20), Seconds(6));
    Signal noisy = Mix(noise, Concatenate(Signal(kLeadFrames), speech));
};

inline Signal Head(SignalView signal, std::size_t count) {
    const SignalView head = Slice(signal, 0, count);
    return {head.begin(), head.end()};
}

/// A copy with one sample of each kind that is not finite, or with zeros in their places.
inline Signal Spoiled(Signal signal, bool withZeros) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    std::size_t at = 0;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity})
        signal.at(at += 8000) = withZeros ? 0.0f : bad;
    return signal;
}

}  // namespace sonavex::test
