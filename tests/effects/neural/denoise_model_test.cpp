// What the shipped general-denoise model does to real songs and real speech, clean and noisy, and
// to damaged audio.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "driver/library.h"
#include "effects/neural/common/model_library.h"
#include "sonavex/companions/inference.h"
#include "tests/effects/neural/material.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// The mean of a stereo pair, which sets the level of the noise.
Signal Folded(const Sound& sound) {
    return Scaled(Mix(sound[0], sound[1]), 0.5);
}

using NoiseMaker = std::function<Signal(double rms, std::size_t frames, uint32_t seed)>;

/// The same noise on both channels, `ratioDb` below the folded sound.
Sound WithNoise(const Sound& sound, const NoiseMaker& noise, double ratioDb) {
    const Signal added = AtRatio(Folded(sound), noise(1.0, sound.Frames(), 11), ratioDb);
    const Signal onlyNoise = Mix(added, Folded(sound), -1);
    return Stereo(Mix(sound[0], onlyNoise), Mix(sound[1], onlyNoise));
}

Sound SpeechInStereo() {
    const Signal speech = RecordedSpeech()[0];
    return Stereo(speech, speech);
}

/// Pink noise whose level swells and falls by 12 dB about every three seconds, as passing traffic
/// does: a steady estimate of it is too low half the time.
Signal SwellingNoise(double rms, std::size_t frames, uint32_t seed) {
    Signal noise = PinkNoise(rms, frames, seed);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * static_cast<double>(i) / Seconds(3.1);
        noise[i] *= static_cast<float>(std::pow(10.0, 0.3 * std::sin(phase)));
    }
    return Scaled(noise, rms / std::pow(10.0, RmsDb(noise) / 20));
}

struct Case {
    std::string name;
    Sound clean;
    NoiseMaker noise;  ///< None for clean material.
    double ratioDb = 0;
    double least;  ///< SI-SDR in dB for clean material, its gain for noisy material
};

std::vector<Case> SpeechCases() {
    const Sound speech = SpeechInStereo();
    return {
        {"speech", speech, nullptr, 0, 40},
        {"speech white 5", speech, WhiteNoise, 5, 11.5},
        {"speech pink 5", speech, PinkNoise, 5, 7.5},
        {"speech brown 5", speech, BrownNoise, 5, 6},
        {"speech white 10", speech, WhiteNoise, 10, 10},
        {"speech pink 10", speech, PinkNoise, 10, 6.5},
        {"speech brown 10", speech, BrownNoise, 10, 5.5},
        {"speech swelling 5", speech, SwellingNoise, 5, 6},
    };
}

/// SI-SDR for clean material, its gain for noisy material: of the worse channel, each against its
/// own clean signal, and of the mean of the pair.
struct Measured {
    double figure = std::numeric_limits<double>::infinity();
    double levelDb = 0;
    double pairFigure = 0;
};

Measured Measure(const Case& c) {
    const Sound input = c.noise ? WithNoise(c.clean, c.noise, c.ratioDb) : c.clean;
    const Sound out = Apply("denoise-general", input);
    EXPECT_EQ(out.Frames(), input.Frames());
    Measured worst;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const Signal& reference = c.clean[channel];
        const double sdr = SiSdrDb(reference, out[channel]);
        worst.figure =
            std::min(worst.figure, c.noise ? sdr - SiSdrDb(reference, input[channel]) : sdr);
        const double levelDb = RmsDb(out[channel]) - RmsDb(input[channel]);
        if (std::abs(levelDb) > std::abs(worst.levelDb)) worst.levelDb = levelDb;
    }
    const Signal reference = Folded(c.clean);
    const double sdr = SiSdrDb(reference, Folded(out));
    worst.pairFigure = c.noise ? sdr - SiSdrDb(reference, Folded(input)) : sdr;
    return worst;
}

TEST(DenoiseModel, CleansSpeechInColouredAndSwellingNoiseAndKeepsCleanSpeech) {
    for (const Case& c : SpeechCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(Measure(c).figure, c.least);
    }
}

TEST(DenoiseModel, KeepsCleanSongsAndMakesNoNoisySongWorse) {
    double whiteGain = 0;
    for (const char* name : kSongs) {
        SCOPED_TRACE(name);
        const Sound song = RecordedSong(name);
        const Measured clean = Measure({"clean", song, nullptr, 0, 0});
        EXPECT_GE(clean.figure, 20);
        EXPECT_NEAR(clean.levelDb, 0, 1);
        const double white = Measure({"white", song, WhiteNoise, 10, 0}).figure;
        EXPECT_GE(white, 0);
        whiteGain += white / std::size(kSongs);
        // Pink noise under a song is lowered little, and a song may lose a hundredth of a dB. Its
        // side holds none of that noise, but takes the gains that the mid was given.
        const Measured pink = Measure({"pink", song, PinkNoise, 10, 0});
        EXPECT_GE(pink.pairFigure, -0.1);
        EXPECT_GE(pink.figure, -1);
    }
    EXPECT_GE(whiteGain, 2);
}

/// A block of spectra as the engine hands it over: noise, and a held note in the bass with its
/// overtones, each at the centre of its bin, so that it turns by k half-turns a frame.
std::vector<float> NoteInNoise(uint32_t seed) {
    constexpr std::size_t kBins = 641, kFrames = dnsgnr::Inference::kFrames;
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal;
    std::vector<float> block(2 * kBins * kFrames);
    for (std::size_t f = 0; f < kFrames; ++f) {
        for (std::size_t k = 0; k < kBins; ++k) {
            std::complex<float> value(normal(generator), normal(generator));
            if (k % 3 == 0 && k < 60) value += (k * f) % 2 == 0 ? 30.0f : -30.0f;
            block[f * kBins + k] = value.real();
            block[kBins * kFrames + f * kBins + k] = value.imag();
        }
    }
    return block;
}

TEST(DenoiseModel, TakesADamagedFrameForASilentOne) {
    constexpr std::size_t kBins = 641, kFrames = dnsgnr::Inference::kFrames;
    constexpr std::size_t kDamaged[] = {70, 71, 72};
    const LoadedModule library = LoadedModule::Load(
        (host::DefaultLibraryFile().parent_path() / "KvSonavexEx.dll").wstring());
    ASSERT_TRUE(library);
    const auto make = [&] {
        return neural::ModelPtr<dnsgnr::Inference>(
            neural::CallFactory<dnsgnr::InferenceFactory>(library, dnsgnr::kDenoiseGeneralFactory));
    };
    const auto withSilence = make(), withDamage = make();
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::vector<float> silent = NoteInNoise(seed), damaged = silent;
        for (const std::size_t f : kDamaged) {
            std::fill_n(silent.begin() + static_cast<std::ptrdiff_t>(f * kBins), kBins, 0.0f);
            std::fill_n(silent.begin() + static_cast<std::ptrdiff_t>((kFrames + f) * kBins), kBins,
                        0.0f);
            damaged[(f % 2) * kFrames * kBins + f * kBins + f] = seed == 2 ? INFINITY : NAN;
        }
        withSilence->Run(silent.data(), silent.data());
        withDamage->Run(damaged.data(), damaged.data());
        for (std::size_t f = 0; f < kFrames; ++f) {
            if (std::ranges::find(kDamaged, f) != std::end(kDamaged)) continue;
            for (std::size_t plane = 0; plane < 2; ++plane) {
                const std::size_t row = (plane * kFrames + f) * kBins;
                ASSERT_TRUE(std::equal(&silent[row], &silent[row] + kBins, &damaged[row]))
                    << "block " << seed << ", frame " << f;
            }
        }
    }
}

}  // namespace
}  // namespace sonavex::test
