/*
 * Runs the voice changer as a host would and measures its pitch, formants, level, frame counts and
 * refusals. Tests of sound alone go through Apply with settings as text; tests of state open a
 * driver with OpenWith, set parameters by index and push sound through Stream or ProcessOnce.
 * State carries over between calls, so order matters: a format comes before any parameter, and
 * kIsLastProcess before the block that is to end the sound. The effect lowers that flag itself
 * once all it held back is out.
 */
#include "sonavex/params/voice_changer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "effects/timepitch/common/real_time_stretcher.h"
#include "tests/effects/timepitch/voice_signals.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::voice_changer;

// Turns on the given switches and leaves the other parameters as the effect opens. The format goes
// in first, through Open, because the effect answers E_FAIL to a parameter while it has none.
host::EffectDriver OpenWith(std::initializer_list<Index> switches, uint32_t channels = 1,
                            uint32_t rate = kRate, host::Layout layout = host::Layout::kPlanar) {
    host::EffectDriver effect = Open(DSP_ID_VOICE_CHANGER, FloatFormat(rate, channels), layout);
    for (const Index index : switches) effect.Set<bool>(index, true);
    return effect;
}

TEST(VoiceChanger, OnlyClipsWhileEveryStageIsOff) {
    const Signal loud = Sine(440, 1.5, 3000);
    Signal clipped = loud;
    for (float& sample : clipped) sample = std::clamp(sample, -1.0f, 1.0f);
    host::EffectDriver effect = OpenWith({}, 2, kRate, host::Layout::kInterleaved);
    EXPECT_EQ(Stream(effect, Stereo(loud, Signal(3000))), Stereo(clipped, Signal(3000)));
}

/// Settings of the voice changer, and the shift in semitones that they make.
struct PitchCase {
    std::vector<std::string> settings;
    // The sum over the stages that are on: step=2 with semitones=2.5 makes 4.5, while semitones=9
    // adds nothing with fine-pitch off. With preset=3 the 2.5 drops out and 2 is left.
    double semitones;
};

TEST(VoiceChanger, ShiftsThePitchOfEachChannelAndKeepsTheLength) {
    const PitchCase cases[] = {
        {{"fine-pitch=1", "semitones=12"}, 12},
        {{"fine-pitch=1", "preset=1"}, -7},
        {{"fine-pitch=1", "preset=2"}, 5.6},
        {{"semitone-shift=1", "step=-4", "semitones=9"}, -4},
        {{"semitone-shift=1", "step=2", "fine-pitch=1", "semitones=2.5"}, 4.5},
        {{"semitone-shift=1", "step=2", "fine-pitch=1", "semitones=2.5", "preset=3"}, 2},
    };
    const double pitchesHz[] = {200, 260};
    const Sound input = Stereo(Buzz(200, 0.2, Seconds(0.7)), Buzz(260, 0.2, Seconds(0.7)));
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.settings));
        const Sound output = Apply("voice-changer", input, c.settings);
        ASSERT_EQ(output.Frames(), input.Frames());
        for (std::size_t channel = 0; channel < 2; ++channel) {
            // The stretcher detunes low partials a little, so the fifth is measured.
            const double hz = 5 * pitchesHz[channel] * std::exp2(c.semitones / 12);
            // The window of 10 % to either side holds the fifth partial alone, as the fourth and
            // sixth lie 20 % away. For 200 Hz raised by 12 semitones the fifth is 5 * 200 * 2 =
            // 2000 Hz, between 1600 and 2400 Hz.
            EXPECT_NEAR(DominantFrequency(Settled(output, channel), 0.9 * hz, 1.1 * hz), hz,
                        0.01 * hz);
        }
    }
}

TEST(VoiceChanger, ShiftsThePitchAtTheEdgesOfItsRatesAsAt48kHz) {
    const uint32_t highest =
        HighestRateTaken(DSP_ID_VOICE_CHANGER, 1, RealTimeStretcher::kLowestWorkingRate,
                         RealTimeStretcher::kHighestWorkingRate);
    const PitchCase cases[] = {
        {{"fine-pitch=1", "semitones=12"}, 12},
        {{"fine-pitch=1", "semitones=-18"}, -18},
        {{"semitone-shift=1", "step=6"}, 6},
        {{"semitone-shift=1", "step=2", "fine-pitch=1", "semitones=2.5"}, 4.5},
    };
    // The stretcher delays the sound by some thousand frames and keeps as many at the end: the
    // middle is clear of both at any rate.
    constexpr std::size_t kDelayFrames = 6024;
    // At 48 kHz this makes 12048 + 24000 = 36048 frames, so the half second that middle cuts out
    // starts at frame 6024 and leaves 6024 behind it.
    const auto voice = [](uint32_t rate) {
        return Mono(Buzz(150, 0.3, 2 * kDelayFrames + Seconds(0.5, rate), rate), rate);
    };
    const auto middle = [](const Sound& sound) {
        return Slice(sound[0], kDelayFrames, Seconds(0.5, sound.rate));
    };
    for (const PitchCase& c : cases) {
        // The fifth, as the stretcher detunes low partials a little.
        const double hz = 5 * 150 * std::exp2(c.semitones / 12);
        const auto fifthHz = [&](const Sound& sound) {
            return DominantFrequency(middle(sound), 0.9 * hz, 1.1 * hz, sound.rate);
        };
        const Sound usual = Apply("voice-changer", voice(kRate), c.settings);
        for (const uint32_t rate : {RealTimeStretcher::kLowestWorkingRate, highest}) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(c.settings) << " at " << rate);
            const Sound input = voice(rate);
            const Sound output = Apply("voice-changer", input, c.settings);
            ASSERT_EQ(output.Frames(), input.Frames());
            EXPECT_NEAR(fifthHz(output), hz, 0.015 * hz);
            EXPECT_NEAR(RmsDb(middle(output)), RmsDb(middle(usual)), 2.5);
        }
    }
}

TEST(VoiceChanger, TheSemitoneStageKeepsTheLevelOfSpeech) {
    const Sound speech = RecordedSpeech();
    const Sound input = Mono(
        Signal(Slice(speech[0], 0, Seconds(5)).begin(), Slice(speech[0], 0, Seconds(5)).end()));
    for (const char* step : {"step=-4", "step=0", "step=4"}) {
        const Signal out = Apply("voice-changer", input, {"semitone-shift=1", step})[0];
        EXPECT_NEAR(RmsDb(out), RmsDb(input[0]), 1.0) << step;
        EXPECT_LT(Peak(out), 0.999) << step;  // nothing reaches the clamp
    }
}

TEST(VoiceChanger, MovesTheFormantsOfARobotVoice) {
    constexpr double kRobotHz = kRate / 512.0;
    const Sound vowel = Mono(Vowel(120, 1500, Seconds(0.7)));
    const auto formantAt = [&](const std::string& amount) {
        const Sound robot =
            Apply("voice-changer", vowel, {"robot=1", "fine-pitch=1", "formant=" + amount});
        // The sixteenth partial of 93.75 Hz is at 1500 Hz, and 16.5 falls midway between two
        // partials. The gap of 15 dB shows that the voice has the robot's pitch before its formant
        // is measured on that grid.
        EXPECT_GT(ToneLevelDb(Settled(robot), 16 * kRobotHz),
                  ToneLevelDb(Settled(robot), 16.5 * kRobotHz) + 15);
        return FormantHz(Settled(robot), kRobotHz);
    };
    const double formantHz = FormantHz(vowel[0], 120);
    // The amount runs against the formant: 0.5 leaves it in place, 0 raises it to about 2.23 times
    // its frequency, and 1 lowers it to about 0.56 times.
    EXPECT_NEAR(formantAt("0.5") / formantHz, 1.0, 0.05);
    EXPECT_NEAR(formantAt("0") / formantHz, 5088.0 / 2280, 0.1);
    EXPECT_NEAR(formantAt("1") / formantHz, 3488.0 / 6280, 0.05);
}

TEST(VoiceChanger, EndsEveryChainWithinTheAdvertisedRoom) {
    for (const uint32_t rate : {6024u, 8000u, 44100u, 192000u, 768000u}) {
        // One effect serves all seven chains at a rate, so each chain has to leave it empty, or
        // leftover frames would upset the next count.
        host::EffectDriver effect = OpenWith({}, 1, rate);
        const Sound input = Mono(Buzz(150, 0.3, 1024 * (rate / 3000), rate), rate);
        // The bits of chain are the switches: 1 the semitone stage, 2 the fine pitch, 4 the robot.
        // Chain 5 thus runs the first and the last without the fine pitch.
        for (int chain = 1; chain < 8; ++chain) {
            effect.Set<bool>(kSemitoneShiftEnable, chain & 1);
            effect.Set<bool>(kFinePitchEnable, chain & 2);
            effect.Set<bool>(kRobotEnable, chain & 4);
            effect.Set<int32_t>(kSemitoneStep, 6);
            effect.Set<float>(kFineSemitones, rate == 44100 ? -18 : 18);
            effect.Set<float>(kFormantAmount, chain & 4 ? 1 : 0);
            const Sound body = Stream(effect, input);
            // Set after the body, so that the 1024 silent frames end the sound. They have to bring
            // out all that the stages still hold: the frames must add up to the input plus 1024,
            // and the flag must be down again.
            effect.Set<bool>(kIsLastProcess, true);
            const Sound end = Stream(effect, Mono(Signal(1024), rate));
            EXPECT_EQ(body.Frames() + end.Frames(), input.Frames() + 1024) << rate << ' ' << chain;
            EXPECT_FALSE(effect.Get<bool>(kIsLastProcess));
            EXPECT_TRUE(AllFinite(body[0]) && AllFinite(end[0]));
        }
    }
}

TEST(VoiceChanger, HoldsBackWhatDoesNotFitAndEndsOnlyWhenItIsOut) {
    const Sound input = Mono(Buzz(150, 0.3, 12000));
    host::EffectDriver effect = OpenWith({kFinePitchEnable, kRobotEnable, kIsLastProcess});
    // With the flag already up, one call with room for 12000 frames gives the whole sound and
    // leaves the effect ready to start over, which the second half relies on.
    const Sound atOnce = ProcessOnce(effect.Effect(), input, 12000).sound;
    ASSERT_EQ(atOnce.Frames(), 12000u);

    Signal pieces;
    for (const float sample : input[0])
        pieces = Concatenate(pieces, ProcessOnce(effect.Effect(), Mono({sample}), 1).sound[0]);
    effect.Set<bool>(kIsLastProcess, true);
    // No input is left, so each call only drains, up to 700 frames at a time. The flag has to stay
    // up until the last frame is out, or a host that watches it would stop early.
    while (pieces.size() < 12000) {
        ASSERT_TRUE(effect.Get<bool>(kIsLastProcess));
        pieces = Concatenate(pieces, ProcessOnce(effect.Effect(), Mono({}), 700).sound[0]);
    }
    EXPECT_FALSE(effect.Get<bool>(kIsLastProcess));
    EXPECT_EQ(Mono(pieces), atOnce);
}

TEST(VoiceChanger, KeepsItsSettingsButOwesNothingAfterANewFormat) {
    const Sound input = Mono(Buzz(150, 0.3, 12000));
    host::EffectDriver effect = OpenWith({kSemitoneShiftEnable, kFinePitchEnable}, 2, 16000);
    effect.Set<int32_t>(kSemitoneStep, 3);
    effect.Set<float>(kFineSemitones, -5);
    effect.Set<float>(kFormantAmount, 1);
    Stream(effect, Stereo(input[0], input[0], 16000));

    effect.SetFormat(FloatFormat(kRate, 1));
    // The formant amount is the exception: it was set to 1 and reads 0.5 after the new format,
    // while both pitch settings survive. The fresh run therefore names the pitch settings and no
    // formant.
    EXPECT_EQ(effect.Get<float>(kFormantAmount), 0.5f);
    effect.Set<bool>(kIsLastProcess, true);
    const host::Request afresh{
        .settings = {"semitone-shift=1", "step=3", "fine-pitch=1", "semitones=-5"},
        .blockFrames = input.Frames()};
    EXPECT_EQ(ProcessOnce(effect.Effect(), input, 20000).sound,
              RunRecipe("voice-changer", input, afresh).sound);
}

TEST(VoiceChanger, SendsTheFirstChannelToAllInMonoAndSurvivesTheWayBack) {
    const Sound input = Stereo(Buzz(150, 0.3, 9100), WhiteNoise(0.1, 9100));
    for (const Index stage : {kRobotEnable, kFinePitchEnable}) {
        host::EffectDriver effect = OpenWith({stage, kMono}, 2);
        const Sound mono = Stream(effect, input);
        EXPECT_GT(Peak(mono[0]), 0.1);
        EXPECT_EQ(mono[0], mono[1]);

        effect.Set<bool>(kMono, false);
        effect.Set<bool>(kIsLastProcess, true);
        const Sound stereo = ProcessOnce(effect.Effect(), input, 30000).sound;
        // Frames that the mono run held back come out with the stereo one, so only the sum is
        // fixed: 2 * 9100 = 18200.
        EXPECT_EQ(mono.Frames() + stereo.Frames(), 2 * input.Frames());
        EXPECT_NE(stereo[0], stereo[1]);
        EXPECT_LE(Peak(stereo[1]), 1.0);
    }
}

TEST(VoiceChanger, SurvivesWildValuesAndSamples) {
    Signal wild = Buzz(150, 0.3, 16000, 16000);
    // What comes out while these samples pass is not judged. After Reset, a plain voice has to
    // come through finite and audible.
    wild[1000] = std::numeric_limits<float>::quiet_NaN();
    wild[2000] = std::numeric_limits<float>::infinity();
    wild[3000] = 1e30f;
    for (const bool chained : {false, true}) {
        host::EffectDriver effect = OpenWith({kFinePitchEnable}, 1, 16000);
        effect.Set<bool>(kSemitoneShiftEnable, chained);
        effect.Set<bool>(kRobotEnable, chained);
        effect.Set<int32_t>(kSemitoneStep, -6);
        effect.Set<int32_t>(kVoicePreset, INT32_MIN);
        effect.Set<float>(kFineSemitones, chained ? -1e30f : 1e30f);
        effect.Set<float>(kFormantAmount, 1e30f);
        // Even this value reads back as given, unlike a semitone step of 7, which leaves the old
        // step in place.
        EXPECT_EQ(effect.Get<float>(kFormantAmount), 1e30f);
        Stream(effect, Mono(wild, 16000));
        effect.Reset();
        const Sound after = Stream(effect, Mono(Buzz(150, 0.3, 8000, 16000), 16000));
        EXPECT_TRUE(AllFinite(after[0]));
        EXPECT_GT(Peak(after[0]), 0.01);
    }
}

TEST(VoiceChanger, RefusesWhatItCannotUse) {
    const auto effect = TheLibrary().CreateEffect(DSP_ID_VOICE_CHANGER);
    int32_t step = 0;
    // Reset succeeds even before there is a format, but the parameter calls below do not. These
    // checks have to precede the valid format, and the refused ones must not count as a format.
    EXPECT_EQ(effect->Reset(), S_OK);
    for (const AudioFormat& format :
         {PcmFormat(kRate, 1, 16), FloatFormat(RealTimeStretcher::kLowestWorkingRate - 1, 1),
          FloatFormat(RealTimeStretcher::kHighestWorkingRate + 1, 1)})
        EXPECT_EQ(TryFormat(*effect, format), E_INVALIDARG);
    EXPECT_EQ(effect->SetParam(kSemitoneStep, &step), E_FAIL);
    EXPECT_EQ(effect->GetParam(kSemitoneStep, &step), E_FAIL);

    ASSERT_EQ(TryFormat(*effect, FloatFormat(8000, 8)), S_OK);
    EXPECT_EQ(effect->SetParam(kMono, nullptr), E_POINTER);
    EXPECT_EQ(effect->SetParam(9, &step), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kFineSemitones, NAN), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kFormantAmount, INFINITY), E_INVALIDARG);
    EXPECT_EQ(TrySet<int32_t>(*effect, kSemitoneStep, 5), S_OK);
    // Reported as a success yet not taken: the step still reads 5 afterwards, so the result alone
    // does not tell a caller whether the value holds.
    EXPECT_EQ(TrySet<int32_t>(*effect, kSemitoneStep, 7), S_OK);
    EXPECT_EQ(effect->GetParam(kSemitoneStep, &step), S_OK);
    EXPECT_EQ(step, 5);
}

}  // namespace
}  // namespace sonavex::test
