/*
 * Supplies the tests' input: tones, noises and music computed from formulas and seeds, speech
 * spoken by external programs, and recordings read from disk. The computed signals repeat exactly
 * for the same arguments with the same standard library. Music and Buzz are layered from simpler
 * parts through Mix, and the coloured noises filter WhiteNoise and are then scaled to their
 * measured level. Speech needs espeak-ng and sox to be installed.
 */
#include "tests/support/signals.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/support/meters.h"
#include "tests/support/system.h"

namespace sonavex::test {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Adds a decaying note of a few partials.
void AddNote(Signal& track, uint32_t rate, std::size_t start, double frequencyHz, double amplitude,
             double decaySeconds, int partials) {
    // A note lasts five decay times, when it has fallen by about 43 dB, or until the track ends. A
    // start beyond the end gives 0 frames instead of a wrapped difference.
    const std::size_t frames =
        std::min(Seconds(5 * decaySeconds, rate), track.size() - std::min(start, track.size()));
    // Partials at or above 0.45 of the rate are left out, since those past half of it would fold
    // back as false tones.
    for (int k = 1; k <= partials && k * frequencyHz < 0.45 * rate; ++k) {
        // One multiplication by this number both turns the phase and applies the decay for a
        // frame, which saves a sine and an exponential per sample.
        const std::complex<double> step =
            std::polar(std::exp(-1.0 / (decaySeconds * rate)), kTwoPi * k * frequencyHz / rate);
        // Starts on the real axis, so the imaginary part that is added begins at zero and the note
        // sets in without a click.
        std::complex<double> phasor = amplitude / k;
        for (std::size_t i = 0; i < frames; ++i, phasor *= step)
            track[start + i] += static_cast<float>(phasor.imag());
    }
}

void AddBurst(Signal& track, uint32_t rate, std::size_t start, double rms, double decaySeconds) {
    // The position is the seed, so bursts at different places differ while the same place gets the
    // same noise on each run.
    const Signal noise =
        WhiteNoise(rms, Seconds(5 * decaySeconds, rate), static_cast<uint32_t>(start));
    for (std::size_t i = 0; i < noise.size() && start + i < track.size(); ++i) {
        track[start + i] +=
            noise[i] *
            static_cast<float>(std::exp(-static_cast<double>(i) / (decaySeconds * rate)));
    }
}

}  // namespace

Signal Sine(double frequencyHz, double amplitude, std::size_t frames, uint32_t rate) {
    Signal signal(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        signal[i] = static_cast<float>(
            amplitude * std::sin(kTwoPi * frequencyHz * static_cast<double>(i) / rate));
    }
    return signal;
}

Signal Buzz(double frequencyHz, double amplitude, std::size_t frames, uint32_t rate) {
    Signal signal(frames);
    // Partials fall off as 1/k and stop below 5 kHz or 0.45 of the rate: 200 Hz at 48000 Hz has 24
    // of them. The sum of sin(kx)/k stays under 1.86, so half of it keeps the peak below
    // `amplitude`.
    for (int k = 1; k * frequencyHz < std::min(5000.0, 0.45 * rate); ++k) {
        signal = Mix(signal, Sine(k * frequencyHz, amplitude / (2 * k), frames, rate));
    }
    return signal;
}

Signal WhiteNoise(double rms, std::size_t frames, uint32_t seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal;
    Signal signal(frames);
    // `rms` is the expected level here; a short signal can deviate from it, unlike the pink and
    // brown noise, which are scaled to it after measuring.
    for (float& sample : signal) sample = static_cast<float>(rms) * normal(generator);
    return signal;
}

Signal PinkNoise(double rms, std::size_t frames, uint32_t seed) {
    // Six one-pole sections whose corners are spread over the band, and a direct path.
    constexpr std::array<double, 6> kPoles = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
    constexpr std::array<double, 6> kGains = {0.0555179, 0.0750759, 0.1538520,
                                              0.3104856, 0.5329522, -0.0168980};
    const Signal white = WhiteNoise(1.0, frames, seed);
    std::array<double, 6> sections{};
    double previous = 0;
    Signal pink(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The direct path takes the current white sample and the one before it; the sections add
        // the slopes below.
        double sum = 0.5362 * white[i] + 0.115926 * previous;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            sections[s] = kPoles[s] * sections[s] + kGains[s] * white[i];
            sum += sections[s];
        }
        previous = white[i];
        pink[i] = static_cast<float>(sum);
    }
    // Turns the measured level back into a linear one and divides by it: noise at 0.5 RMS with 0.1
    // wanted gets a gain of 0.2. With no frames, RmsDb throws.
    return Scaled(pink, rms / std::pow(10.0, RmsDb(pink) / 20));
}

Signal BrownNoise(double rms, std::size_t frames, uint32_t seed) {
    // A leak with its corner at 10 Hz, computed for kRate; a plain running sum would wander
    // without limit.
    const double pole = std::exp(-kTwoPi * 10 / kRate);  // keeps it from drifting away
    const Signal white = WhiteNoise(1.0, frames, seed);
    double state = 0;
    Signal brown(frames);
    for (std::size_t i = 0; i < frames; ++i)
        brown[i] = static_cast<float>(state = pole * state + white[i]);
    return Scaled(brown, rms / std::pow(10.0, RmsDb(brown) / 20));
}

Signal Impulse(std::size_t frames, std::size_t at, float height) {
    Signal signal(frames);
    // at() throws when the position lies outside the signal.
    signal.at(at) = height;
    return signal;
}

Signal Speech(std::size_t frames, uint32_t rate) {
    const CommandResult spoken = RunCommand(
        "espeak-ng --stdout -s 150 'The morning train was late again. Please bring seven yellow "
        "boxes to the garden. A cold wind moved across the harbour. Nobody knew where the key was "
        "hidden.' | sox -V1 -R -t wav - -t f32 - vol 0.5 rate " +
        std::to_string(rate));
    // The output is raw 32-bit floats without a header, so its size gives the sample count.
    Signal passage(spoken.output.size() / sizeof(float));
    if (spoken.status != 0 || passage.empty()) throw std::runtime_error("espeak-ng or sox failed");
    std::memcpy(passage.data(), spoken.output.data(), passage.size() * sizeof(float));
    // Sets the peak to 0.5 however loud the voice came out.
    passage = Scaled(passage, 0.5 / Peak(passage));

    Signal signal(frames);
    // A longer request repeats the passage from its start without a crossfade.
    for (std::size_t i = 0; i < frames; ++i) signal[i] = passage[i % passage.size()];
    return signal;
}

Sound Music(std::size_t frames, uint32_t rate) {
    constexpr int kChords[][3] = {
        {0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};  // from middle C
    // Equal temperament, twelve semitones to the octave: -24 gives 261.63 / 4, about 65.4 Hz.
    const auto pitch = [](int semitones) { return 261.63 * std::exp2(semitones / 12.0); };
    Signal centre(frames), left(frames), right(frames);
    // Each start is computed from the beat's number and not added up, so rounding does not
    // accumulate at rates where half a second is no whole number of frames.
    for (std::size_t beat = 0, start = 0; start < frames;
         start = Seconds(0.5 * static_cast<double>(++beat), rate)) {
        // Integer division holds a chord for four beats, or 2 seconds, and the four chords come
        // round every 8 seconds.
        const auto& chord = kChords[beat / 4 % 4];
        AddNote(centre, rate, start, pitch(chord[0] - 24), 0.08, 0.2, 3);
        // Even beats get a short 60 Hz thump and odd beats a noise burst, both in the centre.
        beat % 2 == 0 ? AddNote(centre, rate, start, 60.0, 0.3, 0.05, 1)
                      : AddBurst(centre, rate, start, 0.09, 0.03);
        AddBurst(right, rate, start + Seconds(0.25, rate), 0.02, 0.01);
        for (int voice = 0; voice < 3; ++voice)
            AddNote(voice == 1 ? right : left, rate, start, pitch(chord[voice]), 0.05, 0.3, 6);
    }
    // Each side also gets 0.3 of the other, so the channels are related without being equal, and
    // the centre is the same in both.
    return Stereo(Mix(Mix(centre, left), right, 0.3), Mix(Mix(centre, right), left, 0.3), rate);
}

Signal Mix(SignalView a, SignalView b, double gainB) {
    // The result has the length of `a`: a longer `b` is cut off, and a shorter one leaves the rest
    // of `a` unchanged.
    Signal sum(a.begin(), a.end());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum[i] += static_cast<float>(gainB * b[i]);
    return sum;
}

Signal Scaled(SignalView signal, double gain) {
    return Mix(Signal(signal.size()), signal, gain);
}

Signal Concatenate(SignalView first, SignalView second) {
    Signal joined(first.size() + second.size());
    // The inner copy returns the position after `first`, which is where `second` goes.
    std::ranges::copy(second, std::ranges::copy(first, joined.begin()).out);
    return joined;
}

SignalView Slice(SignalView signal, std::size_t first, std::size_t count) {
    // Clamps to what exists: of 100 samples, 20 from 90 give 10, and any from 200 give none. The
    // result is a view, so the signal must outlive it.
    first = std::min(first, signal.size());
    return signal.subspan(first, std::min(count, signal.size() - first));
}

namespace {

Sound ReadRecording(const std::string& name) {
    const std::string path = std::string(SONAVEX_TEST_DATA_DIR) + "/" + name + ".flac";
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw std::runtime_error("cannot read " + path);
    const auto frames = static_cast<std::size_t>(info.frames);
    const auto channelCount = static_cast<std::size_t>(info.channels);
    std::vector<float> interleaved(frames * channelCount);
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    // Closes the file before the count is checked, so a short read does not leave it open when the
    // exception is thrown.
    sf_close(file);
    if (read != info.frames) throw std::runtime_error("short read of " + path);

    Sound sound{static_cast<uint32_t>(info.samplerate),
                std::vector<Signal>(channelCount, Signal(frames))};
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channelCount; ++c)
            sound.channels[c][i] = interleaved[i * channelCount + c];
    return sound;
}

}  // namespace

Sound RecordedSpeech() {
    return ReadRecording("speech");
}
Sound RecordedSong(const char* name) {
    return ReadRecording(std::string("song-") + name);
}

}  // namespace sonavex::test
