// What the shipped general-denoise model does to real songs and real speech, clean and noisy.

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "tests/effects/neural/material.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// The effect folds a stereo pair to its mean and gives it back on both channels.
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

struct Case {
    std::string name;
    Sound clean;
    NoiseMaker noise;  ///< None for clean material.
    double ratioDb = 0;
    double least;  ///< SI-SDR in dB for clean material, its gain for noisy material
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* name : kSongs) {
        const Sound song = RecordedSong(name);
        cases.push_back({std::string("clean ") + name, song, nullptr, 0, 31.5});
        cases.push_back({std::string("white ") + name, song, WhiteNoise, 10, 3.5});
        cases.push_back({std::string("pink ") + name, song, PinkNoise, 10, -0.1});
    }
    const Sound speech = SpeechInStereo();
    cases.push_back({"speech", speech, nullptr, 0, 53.5});
    cases.push_back({"speech white", speech, WhiteNoise, 5, 11.5});
    cases.push_back({"speech pink", speech, PinkNoise, 5, 7.3});
    cases.push_back({"speech brown", speech, BrownNoise, 5, 5});
    return cases;
}

TEST(DenoiseModel, KeepsCleanSongsAndSpeechAndCleansTheNoisy) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Signal reference = Folded(c.clean);
        const Sound input = c.noise ? WithNoise(c.clean, c.noise, c.ratioDb) : c.clean;
        const Sound out = Apply("denoise-general", input);
        ASSERT_EQ(out.Frames(), input.Frames());
        EXPECT_EQ(out[0], out[1]);
        const double sdr = SiSdrDb(reference, out[0]);
        const double figure = c.noise ? sdr - SiSdrDb(reference, Folded(input)) : sdr;
        const double levelDb = RmsDb(out[0]) - RmsDb(Folded(input));
        EXPECT_GE(figure, c.least);
        if (!c.noise) {
            EXPECT_NEAR(levelDb, 0, 0.1);
        }
    }
}

}  // namespace
}  // namespace sonavex::test
