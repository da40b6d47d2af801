/*
 * Synthesises a stereo song with a known form, so that its repeats and its beat are known in
 * advance. StructuredSong lays out the chords bar by bar, then walks over the beats and mixes
 * kick, bass, three voices and snare into two tracks. Each note goes through AddTone, which adds
 * to what the track already holds.
 */
#include "tests/effects/music/remix_song.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace sonavex::test {
namespace {

using Chord = std::array<int, 4>;  // semitones from middle C: bass, then three voices

constexpr Chord kC = {-24, 0, 4, 7}, kAm = {-27, 0, 4, 9}, kF = {-31, 0, 5, 9},
                kG = {-29, 2, 7, 11}, kDm = {-22, 2, 5, 9}, kE = {-32, -1, 4, 8};

void AddTone(Signal& track, uint32_t rate, std::size_t start, double frequencyHz, double amplitude,
             double decaySeconds) {
    // A tone lasts one beat at most and is cut at the end of the track. Taking the minimum first
    // gives 0 frames for a start past the end, where a plain unsigned subtraction would wrap.
    const std::size_t frames = std::min<std::size_t>(Seconds(kSongBeatSeconds, rate),
                                                     track.size() - std::min(start, track.size()));
    // Harmonics stop short of half the sample rate, above which they would alias.
    for (int k = 1; k <= 4 && k * frequencyHz < 0.45 * rate; ++k) {
        const double w = 2.0 * std::numbers::pi * k * frequencyHz / rate;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            track[start + i] += static_cast<float>(amplitude / k * std::exp(-t / decaySeconds) *
                                                   std::sin(w * static_cast<double>(i)));
        }
    }
}

}  // namespace

Sound StructuredSong(uint32_t rate) {
    const std::vector<Chord> verse = {kC, kAm, kF, kG};
    const std::vector<Chord> chorus = {kF, kG, kE, kAm};
    const std::vector<Chord> ends = {kDm};
    std::vector<Chord> bars;  // of four beats
    const auto add = [&](const std::vector<Chord>& part) {
        bars.insert(bars.end(), part.begin(), part.end());
    };
    // This makes 1 + 5 * 4 + 1 = 22 bars, or 88 beats: 44 s at half a second each.
    for (const auto* part : {&ends, &verse, &chorus, &verse, &chorus, &chorus, &ends}) add(*part);

    const std::size_t beat = Seconds(kSongBeatSeconds, rate);
    Signal left(bars.size() * 4 * beat), right(left.size());
    // Semitone 9 gives 261.63 * 2^(9/12), about 440 Hz.
    const auto pitch = [](int semitones) { return 261.63 * std::exp2(semitones / 12.0); };
    for (std::size_t b = 0; b < bars.size() * 4; ++b) {
        const Chord& chord = bars[b / 4];
        const std::size_t start = b * beat;
        AddTone(left, rate, start, 55.0, 0.25, 0.06);  // kick
        AddTone(right, rate, start, 55.0, 0.25, 0.06);
        AddTone(left, rate, start, pitch(chord[0]), 0.15, 0.3);
        AddTone(right, rate, start, pitch(chord[0]), 0.15, 0.3);
        for (int voice = 1; voice < 4; ++voice) {
            AddTone(voice == 2 ? right : left, rate, start, pitch(chord[voice]), 0.08, 0.4);
        }
        if (b % 2 == 1) {
            // The noise lasts a quarter of a beat, so it ends before the next beat and stays
            // inside the tracks.
            const Signal snare = WhiteNoise(0.05, beat / 4, static_cast<uint32_t>(b));
            for (std::size_t i = 0; i < snare.size(); ++i) {
                left[start + i] += snare[i];
                right[start + i] += snare[i];
            }
        }
    }
    return Stereo(std::move(left), std::move(right), rate);
}

}  // namespace sonavex::test
