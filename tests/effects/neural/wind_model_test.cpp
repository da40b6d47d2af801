// What the shipped wind models do to real speech and real songs, through the module, at 48 kHz in
// float stereo.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/effects/neural/material.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

// Stands for "no upper limit" among the claims, and is also the start of a running minimum, which
// the first song replaces.
constexpr double kAny = std::numeric_limits<double>::infinity();

/// The change of level in dB past the fade-in of the first frame.
double LevelChangeDb(SignalView reference, SignalView out) {
    // Positive when the output is louder. The first half second is left out of both signals.
    return RmsDb(Slice(out, kRate / 2)) - RmsDb(Slice(reference, kRate / 2));
}

// The song figures are the worst over all songs and both channels. The worst level keeps its sign,
// so that the report tells a loss from a gain.
struct Figures {
    double bassLevelDb;
    double speechGainDb;
    double steadySpeechGainDb;
    double cleanSpeechDb;
    double worstSongDb = kAny;
    double worstSongLevelDb = 0;
};

/// Each channel is measured against its own clean signal.
Figures Measure(const std::function<Sound(const Sound&)>& run) {
    Figures figures{};
    const Signal bass = Buzz(55, 0.5, Seconds(6));
    figures.bassLevelDb = LevelChangeDb(bass, run(Stereo(bass, bass))[0]);

    const Signal speech = RecordedSpeech()[0];
    // Mixes speech and wind at a ratio of 0 dB and returns the improvement, not the final value: a
    // rise from 0 to 9 dB counts as 9. SI-SDR ignores a change of overall level, which is why
    // levels are measured separately.
    const auto gainDb = [&](const Signal& wind) {
        const Signal windy = AtRatio(speech, wind, 0);
        return SiSdrDb(speech, run(Stereo(windy, windy))[0]) - SiSdrDb(speech, windy);
    };
    figures.speechGainDb = gainDb(Wind(speech.size()));
    figures.steadySpeechGainDb = gainDb(SteadyWind(speech.size()));
    figures.cleanSpeechDb = SiSdrDb(speech, run(Stereo(speech, speech))[0]);

    for (const char* name : kSongs) {
        const Sound song = RecordedSong(name);
        const Sound out = run(song);
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const Signal& clean = song[channel];
            figures.worstSongDb = std::min(figures.worstSongDb, SiSdrDb(clean, out[channel]));
            const double levelDb = LevelChangeDb(clean, out[channel]);
            // Compares sizes but stores the signed value: -0.8 dB replaces 0.5 dB.
            if (std::abs(levelDb) > std::abs(figures.worstSongLevelDb))
                figures.worstSongLevelDb = levelDb;
        }
    }
    return figures;
}

/// The least that a model must reach.
struct Wanted {
    double speechGainDb;
    double steadySpeechGainDb;
    double worstSongDb;
};

// Only three limits differ between models. Those on the bass note, the clean speech and the song
// level are fixed in the table and hold for both.
void ExpectFigures(const Figures& figures, const Wanted& wanted) {
    const struct {
        const char* what;
        double figure;
        double least;
        double most;
    } claims[] = {
        {"level of a held bass note, dB", figures.bassLevelDb, -1, 1},
        {"SI-SDR gain on speech in gusts, dB", figures.speechGainDb, wanted.speechGainDb, kAny},
        {"SI-SDR gain on speech in steady rumble, dB", figures.steadySpeechGainDb,
         wanted.steadySpeechGainDb, kAny},
        {"SI-SDR of clean speech, dB", figures.cleanSpeechDb, 26.5, kAny},
        {"SI-SDR of the worst clean song, dB", figures.worstSongDb, wanted.worstSongDb, kAny},
        {"level of the worst clean song, dB", figures.worstSongLevelDb, -1, 1},
    };
    // Both ends are checked without stopping, so one run reports every figure that misses its
    // range. A NaN fails as well, since it compares false with either limit.
    for (const auto& [what, figure, least, most] : claims) {
        EXPECT_GE(figure, least) << what;
        EXPECT_LE(figure, most) << what;
    }
}

TEST(WindModel, KeepsMusicAndTakesTheGustsFromSpeech) {
    const Figures figures = Measure([](const Sound& input) { return Apply("de-wind", input); });
    ExpectFigures(figures, {.speechGainDb = 8.5, .steadySpeechGainDb = 8, .worstSongDb = 10});
}

// Puts the older effect through the same measurements, so the two models can be compared figure by
// figure. Only the limit for steady rumble is lower, 7.5 dB instead of 8.
TEST(CompressedWindModel, KeepsMusicAndTakesTheGustsFromSpeech) {
    const Figures figures = Measure(
        [](const Sound& input) { return RunOlderDeWind(host::DefaultLibraryFile(), input); });
    ExpectFigures(figures, {.speechGainDb = 8.5, .steadySpeechGainDb = 7.5, .worstSongDb = 10});
}

}  // namespace
}  // namespace sonavex::test
