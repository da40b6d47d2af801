/*
 * Registers cases for effects on level, space and ambience, with two inputs of its own: music that
 * falls silent, and noise over a hum.
 */
#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

/// Shows whether decaying state slows an effect down.
test::Sound SoundThenSilence(std::size_t frames) {
    // The resize appends zeros: of 480000 frames, the first 48000 are music and the other 432000
    // silence.
    test::Sound sound = Music(frames / 10);
    for (test::Signal& channel : sound.channels) channel.resize(frames);
    return sound;
}

test::Sound HummingRoom(std::size_t frames) {
    // Both channels share the hum, but their noise has different seeds and so differs.
    const test::Signal hum =
        test::Mix(test::Sine(120, 0.01, frames), test::Sine(240, 0.01, frames));
    return test::Stereo(test::Mix(hum, test::WhiteNoise(0.01, frames, 1)),
                        test::Mix(hum, test::WhiteNoise(0.01, frames, 2)));
}

// Stands above kCases because a file's static objects are constructed in order, and kCases copies
// it.
const std::vector<std::string> kCompression{"limiter-threshold=-6", "limiter-ratio=20",
                                            "threshold=-30", "ratio=4"};

const EffectCases kCases{
    {"volume-boost", {"boost=6"}, 5000},
    {"delay", {"time=250"}, 2000},
    {"compressor", kCompression, 400},
    {"compressor", kCompression, 400, SoundThenSilence, "silence"},
    {"stereo-expander", {"width=200", "pan=30"}, 2000},
    {"ambience-match", {"mode=1", "learn=0:10"}, 100, HummingRoom, "learn"},
    {"ambience-match", {"mode=0"}, 100, HummingRoom, "fill"},
    {"ambience-match", {"mode=2"}, 100, HummingRoom, "generate"},
    {"ducking", {"sensitivity=40"}, 2000, NoisySpeech},
    {"reverb", {}, 250},
    {"reverb", {}, 250, SoundThenSilence, "silence"},
    {"eq-match", {}, 500},  // a learning pass and a matching pass together
};

}  // namespace
}  // namespace sonavex::bench
