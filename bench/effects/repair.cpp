/*
 * Registers repair effects, most of them on audio damaged here to suit the effect: hum, clicks or
 * clipping laid over clean speech or music.
 */
#include <algorithm>
#include <cmath>

#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

test::Sound HummingSpeech(std::size_t frames) {
    const test::Signal channel = test::Mix(test::Speech(frames), test::Sine(50, 0.05, frames));
    return test::Stereo(channel, channel);
}

/// Ten clicks a second.
test::Sound ClickingMusic(std::size_t frames) {
    test::Sound sound = Music(frames);
    for (test::Signal& channel : sound.channels) {
        for (std::size_t at = 3000; at + 3 < frames; at += 4801)
            for (std::size_t i = at; i < at + 3; ++i) channel[i] += 0.4f;
    }
    return sound;
}

/// One sample in a hundred is at the ceiling.
test::Sound ClippedMusic(std::size_t frames) {
    test::Sound sound = Music(frames);
    test::Signal levels = sound[0];
    for (float& level : levels) level = std::abs(level);
    std::ranges::sort(levels);
    // Sorting a copy of the first channel's levels puts the 99th percentile here: with 480000
    // frames, index 475200, with 4800 levels from there up. Both channels are clipped at it.
    const float ceiling = levels[frames * 99 / 100];
    for (test::Signal& channel : sound.channels) {
        // Rescaling puts the ceiling at 0.7: with a ceiling of 0.5, a sample of 0.6 becomes 0.7
        // and one of 0.25 becomes 0.35.
        for (float& sample : channel)
            sample = std::clamp(sample, -ceiling, ceiling) / ceiling * 0.7f;
    }
    return sound;
}

const EffectCases kCases{
    {"de-hum", {}, 500, HummingSpeech},
    {"de-hum", {"mode=1"}, 500, HummingSpeech, "detect-and-remove"},
    {"de-plosive", {}, 300},
    {"de-click", {}, 50, ClickingMusic},
    {"de-click-ar", {}, 2, ClickingMusic},
    {"de-clip", {}, 30, ClippedMusic},
};

}  // namespace
}  // namespace sonavex::bench
