// The delay, the reverb and the stereo expander.

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "sonavex/params/delay.h"
#include "sonavex/params/reverb.h"
#include "sonavex/params/stereo_expander.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;

TEST(Delay, EqualsTheFeedbackComb) {
    const Sound in = Music(Seconds(0.5));
    const Sound out = Apply("delay", in, {"time=13", "dry=80", "delayed=30", "feedback=70"});
    // 13 ms are 624 frames at 48 kHz.
    constexpr std::size_t kDelay = 13 * 48;
    for (std::size_t c = 0; c < 2; ++c) {
        Signal expected = Scaled(in[c], 0.8);
        for (std::size_t echo = 1; echo * kDelay < in.Frames(); ++echo) {
            // The first echo has the delayed level alone, and each later one passes the feedback
            // once more: 0.3, 0.21, 0.147 and so on.
            const double gain = 0.3 * std::pow(0.7, echo - 1);
            expected = Mix(expected, Concatenate(Signal(echo * kDelay), in[c]), gain);
        }
        EXPECT_LT(MaxDifference(out[c], expected), 1e-5);
    }
}

TEST(Delay, HoldsAtTheExtremesOfFeedbackAndRate) {
    const Sound noise = Mono(WhiteNoise(0.1, 16000), 8000);
    // The growing loop must end clipped at exactly full scale. With the delayed level at 0 the
    // same loop must not touch the dry sound.
    EXPECT_EQ(Peak(Apply("delay", noise, {"time=10", "feedback=200"})[0]), 1.0);
    EXPECT_TRUE(Apply("delay", noise, {"time=10", "feedback=200", "delayed=0"}) == noise);

    const std::size_t echoAt = Seconds(5.6, 768000);
    EXPECT_EQ(Apply("delay", Mono(Impulse(echoAt + 1), 768000), {"time=5600"})[0][echoAt], 0.5f);
    // 10 ms at 99 Hz is 0.99 of a frame. An echo one frame late at the default level of 0.5 would
    // turn the second value into -0.5 + 0.5 = 0, so none may appear here.
    EXPECT_THAT(Apply("delay", Mono({1, -1}, 99), {"time=10", "dry=50"})[0],
                ElementsAre(0.5, -0.5));
}

TEST(Delay, KeepsTimeAndPositionInStep) {
    using namespace params::delay;
    auto effect = Open(DSP_ID_DELAY, FloatFormat(8000, 1));
    EXPECT_NEAR(effect.Get<float>(kPosition), 0.66558, 1e-5);
    // Times are held to 10 to 8000 ms, but 70000 does not end at 8000: its low 16 bits alone
    // count, 70000 - 65536 = 4464. The scale is not linear either, since position 0.5 stands for
    // 303 ms.
    for (const auto& [set, time, position] :
         {std::tuple{5, 10, 0.0}, {9000, 8000, 1.0}, {236, 236, 6.0 / 13}, {70000, 4464, 0.8856}}) {
        effect.Set<int32_t>(kTime, set);
        EXPECT_EQ(effect.Get<int32_t>(kTime), time);
        EXPECT_NEAR(effect.Get<float>(kPosition), position, 1e-4);
    }
    for (const auto& [position, time] : {std::pair{-1.0f, 10}, {2.0f, 8000}, {0.5f, 303}}) {
        effect.Set<float>(kPosition, position);
        EXPECT_EQ(effect.Get<int32_t>(kTime), time);
    }
    EXPECT_EQ(TrySet<float>(effect.Effect(), kPosition, NAN), E_INVALIDARG);
    // The position reads back as it was set, and the refused NAN has not disturbed it.
    EXPECT_EQ(effect.Get<float>(kPosition), 0.5f);
}

TEST(Delay, ForgetsItsEchoesAtResetAndAtEveryChange) {
    using namespace params::delay;
    auto effect = Open(DSP_ID_DELAY, FloatFormat(8000, 1));
    Stream(effect, Mono(Impulse(1)));
    effect.Reset();
    EXPECT_EQ(Peak(Stream(effect, Mono(Signal(9000)))[0]), 0.0);

    Stream(effect, Mono(Impulse(1)));
    // The impulse just streamed would echo at frame 7999 of the next stream, but changing a
    // setting clears the delay line. The negative dry level is kept and read back, yet sounds as
    // silence: the new impulse at 100 shows up as its echo at 8100 and nowhere else.
    effect.Set<int16_t>(kDryLevel, -5);
    EXPECT_EQ(effect.Get<int32_t>(kDryLevel), -5);
    EXPECT_EQ(Stream(effect, Mono(Impulse(9000, 100)))[0], Impulse(9000, 8100, 0.5f));
}

// Frame 0 holds a left impulse and frame 1 a right one, so the output of a channel is one row of
// the matrix. Width w gives 0.5 + w / 200 on the diagonal and 0.5 - w / 200 beside it: 0 folds
// both to mono, and 2 and -1 belong to 300.
TEST(StereoExpander, MixesTheFirstTwoChannelsByItsMatrix) {
    constexpr float r = 0.70710678f;
    const struct {
        std::vector<std::string> settings;
        Signal left, right;  // the responses to a left and then a right impulse
    } cases[] = {
        {{}, {1, 0}, {0, 1}},
        {{"width=0"}, {0.5, 0.5}, {0.5, 0.5}},
        {{"preset=4"}, {0.75, 0.25}, {0.25, 0.75}},
        {{"preset=6"}, {2, -1}, {-1, 2}},
        {{"pan=-100"}, {r, r}, {-r, r}},
        {{"pan=100"}, {r, -r}, {r, r}},
        {{"pan=50"}, {0.765367, -0.382683}, {0.382683, 0.765367}},
        {{"preset=1"}, {r, r}, {-3 * r, 3 * r}},
    };
    const Sound in{kRate, {{1, 0}, {0, 1}, {0.25, 3}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.settings));
        const Sound out = Apply("stereo-expander", in, row.settings);
        EXPECT_LT(MaxDifference(out[0], row.left), 1e-6);
        EXPECT_LT(MaxDifference(out[1], row.right), 1e-6);
        // The third channel passes untouched, even its value of 3 far above full scale.
        EXPECT_EQ(out[2], in[2]);
    }
    EXPECT_EQ(Apply("stereo-expander", Mono(in[2]), {"preset=1"})[0], in[2]);
}

TEST(StereoExpander, ClampsItsSettingsAndRemembersTheCustomPair) {
    using namespace params::stereo_expander;
    auto effect = Open(DSP_ID_STEREO_EXPANDER, FloatFormat(kRate, 2));
    const auto stateAfter = [&](Index index, int32_t value) {
        effect.Set<int32_t>(index, value);
        return std::vector{effect.Get<int32_t>(kWidth), effect.Get<int32_t>(kPan),
                           effect.Get<int32_t>(kPreset)};
    };
    // Setting width or pan by hand switches to preset 7, the custom pair. Preset 3 shows its own
    // 75 and 0 but does not overwrite that pair, so the later width of 500, held to 300, brings
    // the pan of -100 back.
    EXPECT_THAT(stateAfter(kPan, -250), ElementsAre(100, -100, 7));
    EXPECT_THAT(stateAfter(kPreset, 3), ElementsAre(75, 0, 3));
    EXPECT_THAT(stateAfter(kWidth, 500), ElementsAre(300, -100, 7));
    EXPECT_THAT(stateAfter(kPreset, -1), ElementsAre(300, -100, 7));
}

/// The reverberation alone, by the sox program, with room above full scale.
Signal SoxReverb(SignalView signal, const std::string& options) {
    const ScratchFolder folder;
    // Lowering by 8 keeps sox from clipping. Both factors are powers of two, so scaling back adds
    // no rounding error of its own.
    const Signal lowered = Scaled(signal, 0.125);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before sox opens it.
    std::ofstream(folder / "in.f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(lowered.data()), std::ssize(lowered) * 4);
    const std::string bytes = RunCommand("sox -D -r 48000 -c 1 " + (folder / "in.f32").string() +
                                         " -t f32 - reverb -w " + options)
                                  .output;
    Signal wet(bytes.size() / sizeof(float));
    std::memcpy(wet.data(), bytes.data(), bytes.size());
    return Scaled(wet, 8.0);
}

TEST(Reverb, EqualsTheMixOfSoxAndTheInputEvenAboveFullScale) {
    // The sox options are reverberance, HF damping, room scale, stereo depth and pre-delay. The
    // last row sets a stereo depth of 100 and still expects the result of 0, so the depth must not
    // change the sound, and each channel is compared with a mono run of its own.
    const struct {
        std::vector<std::string> settings;
        const char* options;
        double wet, dry;
    } cases[] = {
        {{}, "60 50 70 0 10", 0.7, 1.0},
        {{"preset=3"}, "70 50 80 0 10", 0.8, 0.9},
        {{"reverberance=95", "room-scale=30", "hf-damping=5", "pre-delay=120", "stereo-depth=100",
          "wet=100", "dry=20"},
         "95 5 30 0 120",
         1.0,
         0.2},
    };
    const Sound in = Stereo(Music(Seconds(0.6))[0], WhiteNoise(0.7, Seconds(0.6)));
    for (const auto& row : cases) {
        // The 28800 frames arrive as blocks of 20000 and 8800, far larger than the 4096 frames the
        // effect suggests at 44100 Hz.
        const Sound out =
            RunRecipe("reverb", in, {.settings = row.settings, .blockFrames = 20000}).sound;
        for (std::size_t c = 0; c < 2; ++c) {
            const Signal expected =
                Mix(Scaled(in[c], row.dry), SoxReverb(in[c], row.options), row.wet);
            EXPECT_LT(MaxDifference(out[c], expected), 1e-5) << row.options;
        }
    }
    EXPECT_TRUE(Apply("reverb", in, {"wet=0"}) == in);
}

TEST(Reverb, KeepsItsTailOverLevelsAndRebuildsForARoomOrAFormat) {
    using namespace params::reverb;
    const Sound noise = Mono(WhiteNoise(0.1, 4000));
    const Sound silence = Mono(Signal(4000));
    auto effect = Open(DSP_ID_REVERB, FloatFormat(kRate, 1));
    Stream(effect, noise);
    // 70 is the level it already has by default, so this and the repeated format are harmless to
    // the tail, which must still be heard.
    effect.Set<uint32_t>(kWetLevel, 70);
    effect.SetFormat(FloatFormat(kRate, 1));
    EXPECT_GT(Peak(Stream(effect, silence)[0]), 0.01);
    const auto room = effect.Get<uint32_t>(kRoomScale);
    effect.Set<uint32_t>(kRoomScale, room);
    EXPECT_GT(Peak(Stream(effect, silence)[0]), 0.001);  // the room it has: the tail goes on
    effect.Set<uint32_t>(kRoomScale, room + 1);
    EXPECT_EQ(Peak(Stream(effect, silence)[0]), 0.0);
    // Going back to the default room leaves all settings at their defaults, so the loop can
    // compare with a fresh effect. The new rate and the new channel count must each leave no trace
    // of the old tail.
    effect.Set<uint32_t>(kRoomScale, room);

    for (const Sound& next : {Mono(noise[0], 16000), Stereo(noise[0], noise[0], 16000)}) {
        effect.SetFormat(FloatFormat(next.rate, next.channels.size()));
        EXPECT_TRUE(Stream(effect, next) == Apply("reverb", next));
    }
}

TEST(Reverb, ReadsBackItsSettingsAndForgetsAllAtReset) {
    using namespace params::reverb;
    auto effect = Open(DSP_ID_REVERB, FloatFormat(kRate, 1));
    for (uint32_t level = 0; level <= 101; ++level) {
        effect.Set<uint32_t>(kWetLevel, level);
        EXPECT_EQ(effect.Get<uint32_t>(kWetLevel), std::min(level, 100u));
    }
    effect.Set<uint32_t>(kPreDelay, 750);
    effect.Set<uint32_t>(kHfDamping, 1);
    EXPECT_EQ(effect.Get<uint32_t>(kPreDelay), 500);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 0);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 5), E_INVALIDARG);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 5);

    uint8_t room[4];
    int32_t bytes = sizeof(room);
    // A null input is accepted with a size of 0 alone; then nothing is written and the byte count
    // comes back as 0.
    EXPECT_EQ(effect.Effect().ProcessData(nullptr, 4, room, &bytes), E_INVALIDARG);
    EXPECT_EQ(effect.Effect().ProcessData(nullptr, 0, room, &bytes), S_OK);
    EXPECT_EQ(bytes, 0);

    effect.Reset();
    std::vector<uint32_t> settings(kDryLevel + 1);
    for (uint32_t index = 0; index <= kDryLevel; ++index)
        settings[index] = effect.Get<uint32_t>(index);
    EXPECT_THAT(settings, ElementsAre(60, 70, 70, 1, 10, 50, 0, 100));
    // Reset has dropped the format along with the settings, so processing fails until a format is
    // set again.
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono(Signal(4)), 4).result, E_FAIL);
}

}  // namespace
}  // namespace sonavex::test
