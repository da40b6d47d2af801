#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// Test signals. All are the same on every run.
namespace sonavex::test {

inline constexpr uint32_t kRate = 48000;

using Signal = std::vector<float>;
using SignalView = std::span<const float>;

struct Sound {
    uint32_t rate = kRate;
    std::vector<Signal> channels;

    std::size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
    const Signal& operator[](std::size_t channel) const { return channels.at(channel); }
    friend bool operator==(const Sound&, const Sound&) = default;
};

inline Sound Mono(Signal samples, uint32_t rate = kRate) {
    return {rate, {std::move(samples)}};
}
inline Sound Stereo(Signal left, Signal right, uint32_t rate = kRate) {
    return {rate, {std::move(left), std::move(right)}};
}

constexpr std::size_t Seconds(double seconds, uint32_t rate = kRate) {
    return static_cast<std::size_t>(seconds * rate + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

Signal Sine(double frequencyHz, double amplitude, std::size_t frames, uint32_t rate = kRate);
/// A tone with harmonics that fall by 6 dB an octave, up to 5 kHz or 0.45 of the rate.
Signal Buzz(double frequencyHz, double amplitude, std::size_t frames, uint32_t rate = kRate);
/// Gaussian.
Signal WhiteNoise(double rms, std::size_t frames, uint32_t seed = 1);
/// Falls by 3 dB an octave, within 0.1 dB from 10 Hz to 20 kHz at 48 kHz.
Signal PinkNoise(double rms, std::size_t frames, uint32_t seed = 1);
/// Falls by 6 dB an octave from 10 Hz up.
Signal BrownNoise(double rms, std::size_t frames, uint32_t seed = 1);
Signal Impulse(std::size_t frames, std::size_t at = 0, float height = 1.0f);
/// espeak-ng's sentences with pauses of digital silence, repeated to length; the peak is 0.5.
Signal Speech(std::size_t frames, uint32_t rate = kRate);
/// A stereo band of drums, bass and chords at 120 beats a minute; the peak is near 0.6.
Sound Music(std::size_t frames, uint32_t rate = kRate);

/// Real recordings that the tests ship, at 48 kHz (tests/data, made by scripts/make-recordings.sh):
/// 11 s of one man's speech, mono, peak 0.5, with the room's own noise floor in the pauses.
Sound RecordedSpeech();
/// 12 s of each of four recorded songs, stereo, peak 0.7.
inline constexpr const char* kSongs[] = {"brokenlight", "desert3", "calling-bogus",
                                         "sixtyfour_revisited"};
Sound RecordedSong(const char* name);

/// a + gainB * b, as long as `a`.
Signal Mix(SignalView a, SignalView b, double gainB = 1.0);
Signal Scaled(SignalView signal, double gain);
Signal Concatenate(SignalView first, SignalView second);
/// Cut to what the signal holds.
SignalView Slice(SignalView signal, std::size_t first, std::size_t count = SIZE_MAX);

}  // namespace sonavex::test
