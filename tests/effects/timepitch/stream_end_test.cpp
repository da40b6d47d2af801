/*
 * Tests what time and pitch effects do at the edges of a stream and at a change of settings inside
 * it. The main method is to run the same sound twice, once ended early and once going on, and to
 * compare the last 100 ms of the ended output with the same frames of the other. For changes
 * midway, a stream is cut in two around the new setting and drained, or compared over what comes
 * out while it streams. A correct length alone proves little, as silence could fill it, so length
 * checks are paired with checks of silent runs and levels.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sonavex/params/pitch_shift.h"
#include "sonavex/params/time_stretch.h"
#include "sonavex/params/voice_changer.h"
#include "tests/effects/timepitch/pass_helpers.h"
#include "tests/support/ended_voice.h"

namespace sonavex::test {
namespace {

/// 0.3 s of a buzz at the lowest rate that the voice changer takes.
EndedVoice ShortBuzzAtLowRate() {
    constexpr uint32_t kLowRate = 8000;
    // One buzz of 6400 frames serves both sounds, and the ended one is its first 2400 frames. Up
    // to there the inputs are identical, so the outputs can differ only through how the end is
    // handled.
    const Signal buzz = Buzz(140, 0.3, Seconds(0.8, kLowRate), kLowRate);
    return {Mono(Signal(buzz.begin(), buzz.begin() + Seconds(0.3, kLowRate)), kLowRate),
            Mono(buzz, kLowRate)};
}

/// What an effect makes of a sound ended as the manual says and of the sound going on.
EndedOutputs ApplyToBoth(std::string_view effect, const EndedVoice& voice,
                         const std::vector<std::string>& settings) {
    // Both runs must take the same settings, or Tails would compare different effects.
    return {Apply(effect, voice.alone, settings), Apply(effect, voice.continued, settings)};
}

/// The last 100 ms of the first, and the same frames of the second.
std::pair<SignalView, SignalView> Tails(const EndedOutputs& ends) {
    // The second output is longer, so its slice is placed by the length of the first: with 2400
    // frames at 8000 Hz both cover 1600 to 2400. The views point into `ends`, which must outlive
    // them, and the first output must last at least 100 ms.
    const std::size_t frames = ends.alone.Frames(), tail = Seconds(0.1, ends.alone.rate);
    return {Slice(ends.alone[0], frames - tail), Slice(ends.continued[0], frames - tail, tail)};
}

// The table of stream ends over every effect holds recorded speech; a stream shorter than the
// stages' windows, at the lowest rate, is held here.
TEST(VoiceChanger, GivesAllOfAShortStreamAtTheLowestRate) {
    const EndedVoice voice = ShortBuzzAtLowRate();
    const EndedOutputs ends =
        ApplyToBoth("voice-changer", voice, {"fine-pitch=1", "semitones=-18"});
    ASSERT_EQ(ends.alone.Frames(), voice.alone.Frames());
    // An end padded with zeros would have the right length too, so the whole output is searched
    // for a silent run of 8 frames or more.
    EXPECT_LT(LongestSilentRun(ends.alone[0]), 8u);
    const auto [alone, continued] = Tails(ends);
    // The buzz is steady, so an end that fades or is cut short shows as a tail quieter than the
    // stream that goes on.
    EXPECT_NEAR(RmsDb(alone), RmsDb(continued), 2);
}

TEST(PitchShift, GivesAllOfAShortStreamAtTheLowestRate) {
    // One step up and one down, since the two make the shifter stretch in opposite directions
    // before it resamples.
    for (const int32_t step : {6, -2}) {
        SCOPED_TRACE(step);
        const EndedVoice voice = ShortBuzzAtLowRate();
        const EndedOutputs ends =
            ApplyToBoth("pitch-shift", voice, {"step=" + std::to_string(step)});
        ASSERT_EQ(ends.alone.Frames(), voice.alone.Frames());
        const auto [alone, continued] = Tails(ends);
        EXPECT_LT(LongestSilentRun(alone), 8u);
        EXPECT_NEAR(RmsDb(alone), RmsDb(continued), 1);
    }
}

/// Frames `first` to `first + count` of every channel.
Sound Excerpt(const Sound& sound, std::size_t first, std::size_t count) {
    Sound part{sound.rate, {}};
    for (const Signal& channel : sound.channels) {
        // Slice gives only a view, so the frames are copied below and the excerpt does not depend
        // on the life of `sound`.
        const SignalView piece = Slice(channel, first, count);
        part.channels.emplace_back(piece.begin(), piece.end());
    }
    return part;
}

using Settings = std::vector<std::pair<uint32_t, float>>;

/// The voice changer with new settings from the middle of the stream on, ended as the manual says.
Sound ChangeVoiceHalfway(const Sound& voice, const Settings& before, const Settings& halfway) {
    using namespace params::voice_changer;
    host::EffectDriver effect =
        Open(DSP_ID_VOICE_CHANGER, FloatFormat(voice.rate, voice.channels.size()));
    const auto apply = [&](const Settings& settings) {
        // Settings holds each value as a float, but Set needs the type of the parameter. The two
        // pitch amounts are picked out by index and whatever else is given is taken as a switch,
        // so a further numeric parameter needs a branch of its own here.
        for (const auto& [index, value] : settings) {
            if (index == kFineSemitones) {
                effect.Set<float>(index, value);
            } else if (index == kSemitoneStep) {
                effect.Set<int32_t>(index, static_cast<int32_t>(value));
            } else {
                effect.Set<bool>(index, value != 0);
            }
        }
    };
    constexpr std::size_t kLastBlock = 1024;
    const std::size_t half = voice.Frames() / 2;
    // The voice must have at least 2048 frames. With fewer, `last` would lie before `half` and the
    // unsigned `last - half` below would wrap around.
    const std::size_t last = voice.Frames() - kLastBlock;
    apply(before);
    Sound out = Stream(effect, Excerpt(voice, 0, half));
    // The new settings arrive while the effect still holds audio of the first half, as nothing has
    // drained it.
    apply(halfway);
    Append(out, Stream(effect, Excerpt(voice, half, last - half)));
    // The flag has to be set before the last block goes in, since it announces that this block is
    // the last. Drain then collects what did not come out with it.
    effect.Set<bool>(kIsLastProcess, true);
    Append(out, Stream(effect, Excerpt(voice, last, kLastBlock)));
    Append(out, Drain(effect));
    return out;
}

// With every stage off the voice changer copies, so once the stages switched off have given what
// they hold, the output is the input again, frame for frame.
TEST(VoiceChanger, GivesWhatAStageHoldsWhenItIsSwitchedOff) {
    using namespace params::voice_changer;
    // The longer recording is used, and only its first channel is compared below.
    const Sound voice = RecordedVoiceEnding().continued;
    const std::size_t half = voice.Frames() / 2;
    const struct {
        const char* what;
        Settings before;
        Settings off;
    } cases[] = {
        {"robot", {{kRobotEnable, 1}}, {{kRobotEnable, 0}}},
        {"semitone shift",
         {{kSemitoneShiftEnable, 1}, {kSemitoneStep, 3}},
         {{kSemitoneShiftEnable, 0}}},
        {"fine pitch alone",
         {{kFinePitchEnable, 1}, {kFineSemitones, -5}},
         {{kFinePitchEnable, 0}}},
        {"fine pitch and robot",
         {{kFinePitchEnable, 1}, {kFineSemitones, 4}, {kRobotEnable, 1}},
         {{kFinePitchEnable, 0}, {kRobotEnable, 0}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const Sound out = ChangeVoiceHalfway(voice, test.before, test.off);
        ASSERT_EQ(out.Frames(), voice.Frames());
        // Speech has pauses of its own, so the limit is the longest silent run of the input and
        // not a fixed count.
        EXPECT_LE(LongestSilentRun(out[0]), LongestSilentRun(voice[0]));
        // These are the last 100 ms before the switch, the part that a stage could still hold when
        // it is turned off. If they were dropped they would be missing or silent here. The 6 dB
        // leave room for what the stages do to the level.
        EXPECT_NEAR(RmsDb(Slice(out[0], half - Seconds(0.1), Seconds(0.1))),
                    RmsDb(Slice(voice[0], half - Seconds(0.1), Seconds(0.1))), 6);
        // From the switch on the output is a copy at the same position, so even one frame too many
        // or too few from the stage would break the exact match.
        EXPECT_EQ(MaxDifference(Slice(out[0], half), Slice(voice[0], half)), 0.0);
    }
}

// A new mono value needs a stretcher for another number of channels. The stream so far comes out
// whole, and the rest as a stream that starts there.
TEST(VoiceChanger, KeepsTheFinePitchStretchersAudioThroughANewMonoValue) {
    using namespace params::voice_changer;
    const Signal speech = RecordedVoiceEnding().continued[0];
    // With the same speech in both channels, one level check serves whether kMono is on or off.
    const Sound voice = Stereo(speech, speech);
    const std::size_t half = voice.Frames() / 2;
    const Sound secondHalf = Excerpt(voice, half, voice.Frames() - half);
    for (const bool mono : {true, false}) {
        SCOPED_TRACE(mono);
        const Settings finePitch{{kFinePitchEnable, 1}, {kFineSemitones, 3}};
        Settings before = finePitch;
        // The first run starts with the opposite of `mono` and flips it halfway, while the
        // reference starts with the final value. Both cases of the loop thus cross the change,
        // once in each direction.
        before.emplace_back(kMono, mono ? 0 : 1);
        Settings after = finePitch;
        after.emplace_back(kMono, mono ? 1 : 0);
        const Sound changed = ChangeVoiceHalfway(voice, before, {{kMono, mono ? 1 : 0}});
        // The reference is a stream of its own made of the second half, with no change in its
        // middle, as the list of new settings is empty.
        const Sound started = ChangeVoiceHalfway(secondHalf, after, {});
        ASSERT_EQ(changed.Frames(), voice.Frames());
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_LE(LongestSilentRun(changed[c]), LongestSilentRun(voice[c]));
            // The last 100 ms before the change come from the old stretcher, which must give them
            // up before it is replaced.
            const SignalView held = Slice(changed[c], half - Seconds(0.1), Seconds(0.1));
            EXPECT_NEAR(RmsDb(held), RmsDb(Slice(voice[c], half - Seconds(0.1), Seconds(0.1))), 2);
            // An exact match means that the new stretcher starts with nothing of the old one. The
            // two runs also cut this audio at different places, so the result must not depend on
            // the block borders.
            EXPECT_EQ(MaxDifference(Slice(changed[c], half), started[c]), 0.0);
        }
    }
}

/// Where an impulse over faint noise, 0.25 s in, comes out.
double ClickPosition(std::string_view effect, const std::vector<std::string>& settings,
                     std::size_t channels = 1) {
    const Signal click = Mix(WhiteNoise(0.001, Seconds(1), 3), Impulse(Seconds(1), 12000, 0.8f));
    const Sound out = Apply(effect, {kRate, std::vector(channels, click)}, settings);
    // The last channel is measured, so with two channels this also shows that the second is on
    // time. At 0.8 the impulse stands far above noise of 0.001, so the peak is the impulse.
    return static_cast<double>(PeakPosition(out.channels.back()));
}

// Resampling is linear: the end of a stream is that of a longer one but for the filters' few
// frames of look-ahead.
TEST(TimeStretch, ResamplesOnTimeToTheLastFrame) {
    const EndedVoice voice = RecordedVoiceEnding();
    for (const double speed : {0.5, 0.8, 1.25, 2.0, 3.0}) {
        SCOPED_TRACE(speed);
        // With the pitch not kept, speed is plain resampling, which makes the exact positions and
        // the comparison by signal to noise below possible.
        const std::vector<std::string> settings{"keep-pitch=0", "speed=" + std::to_string(speed)};
        // An impulse at 12000 belongs at 24000 for speed 0.5 and at 4000 for speed 3. One frame of
        // tolerance leaves no room for an uncorrected filter delay.
        EXPECT_NEAR(ClickPosition("time-stretch", settings), 12000 / speed, 1);
        const EndedOutputs ends = ApplyToBoth("time-stretch", voice, settings);
        ASSERT_EQ(ends.alone.Frames(), std::lround(voice.alone.Frames() / speed));
        const auto [alone, continued] = Tails(ends);
        EXPECT_GT(SnrDb(continued, alone), 30);
        // Zeros put out while the filters fill would show as a silent run at the start.
        EXPECT_LT(LongestSilentRun(Slice(ends.alone[0], 0, Seconds(0.1))), 8u);
    }
}

TEST(Tailor, ChangesTheRateOnTimeToTheLastFrame) {
    const EndedVoice voice = RecordedVoiceEnding();
    for (const double rate : {0.5, 0.8, 1.0, 2.0, 3.0}) {
        SCOPED_TRACE(rate);
        const std::vector<std::string> settings{"rate=" + std::to_string(rate)};
        // The processor's delay differs with the number of channels.
        EXPECT_NEAR(ClickPosition("tailor", settings), 12000 / rate, 1);
        EXPECT_NEAR(ClickPosition("tailor", settings, 2), 12000 / rate, 1);
        const EndedOutputs ends = ApplyToBoth("tailor", voice, settings);
        // The length is rounded to the nearest frame, so a delay inside the processor must neither
        // lengthen the output nor cut its end.
        ASSERT_EQ(ends.alone.Frames(), std::lround(voice.alone.Frames() / rate));
        const auto [alone, continued] = Tails(ends);
        EXPECT_GT(SnrDb(continued, alone), 30);
        EXPECT_LT(LongestSilentRun(Slice(ends.alone[0], 0, Seconds(0.1))), 8u);
    }
}

TEST(TimeStretch, FinishesOneSpeedBeforeTheNextAndTakesTheSameAgainUnchanged) {
    using namespace params::time_stretch;
    const Signal buzz = Buzz(150, 0.3, Seconds(1));
    const auto run = [&](float secondSpeed) {
        host::EffectDriver effect = Open(DSP_ID_TIME_STRETCH, FloatFormat(kRate, 1));
        effect.Set<bool>(kKeepPitch, false);
        effect.Set<float>(kSpeedRatio, 0.5f);
        // Half a second at speed 0.5 makes a full second. Part of it may still be inside when the
        // speed changes, and it has to come out at the old speed.
        Sound out = Stream(effect, Mono(Signal(buzz.begin(), buzz.begin() + Seconds(0.5))));
        effect.Set<float>(kSpeedRatio, secondSpeed);
        Append(out, Stream(effect, Mono(Signal(buzz.begin() + Seconds(0.5), buzz.end()))));
        Append(out, Drain(effect));
        return out;
    };
    const Sound changed = run(2.0f);
    // The second half at speed 2 adds 0.25 s, so the total is 1.25 s only if each half is finished
    // at its own speed.
    EXPECT_EQ(changed.Frames(), Seconds(1.0) + Seconds(0.25));
    EXPECT_LT(LongestSilentRun(changed[0]), 8u);
    // The join lies at 1.0 s, and this window from 0.95 s to 1.05 s straddles it, so a dip there
    // lowers the level.
    EXPECT_NEAR(RmsDb(Slice(changed[0], Seconds(0.95), Seconds(0.1))), RmsDb(buzz), 1);

    const Sound steady = run(0.5f);
    EXPECT_EQ(steady.Frames(), Seconds(2.0));
    const std::vector<std::string> once{"keep-pitch=0", "speed=0.5"};
    // Setting the speed it already has must be no event at all: flushing or restarting the
    // resampler halfway would change samples near the middle.
    EXPECT_EQ(steady, Apply("time-stretch", Mono(buzz), once));
}

TEST(VoiceChanger, TakesASettingAgainWithoutAClick) {
    using namespace params::voice_changer;
    const Sound input = Mono(Buzz(150, 0.3, Seconds(1)));
    const auto run = [&](bool again) {
        host::EffectDriver effect = Open(DSP_ID_VOICE_CHANGER, FloatFormat(kRate, 1));
        effect.Set<bool>(kSemitoneShiftEnable, true);
        effect.Set<int32_t>(kSemitoneStep, 2);
        Sound out = Stream(effect, Mono(Signal(input[0].begin(), input[0].begin() + 20000)));
        if (again) {
            // The step repeats its value, and kMono has not been set before, so the runs can only
            // agree if false is what it started with.
            effect.Set<int32_t>(kSemitoneStep, 2);
            effect.Set<bool>(kMono, false);
        }
        Append(out, Stream(effect, Mono(Signal(input[0].begin() + 20000, input[0].end()))));
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(PitchShift, KeepsTheAudioItHoldsThroughANewOrTheSameStep) {
    const Sound input = Mono(Buzz(150, 0.3, Seconds(3)));
    const std::size_t half = input.Frames() / 2;
    const auto run = [&](int32_t secondStep) {
        host::EffectDriver effect = Open(DSP_ID_PITCH_SHIFT, FloatFormat(kRate, 1));
        // Blocks of 1001 frames do not divide the half of the input evenly, so the last block
        // before the change is a short one.
        effect.SetBlockFrames(1001);
        effect.Set<int32_t>(params::pitch_shift::kStep, 3);
        Sound out = Stream(effect, Mono(Signal(input[0].begin(), input[0].begin() + half)));
        effect.Set<int32_t>(params::pitch_shift::kStep, secondStep);
        Append(out, Stream(effect, Mono(Signal(input[0].begin() + half, input[0].end()))));
        return out;
    };
    const Sound steady = run(3);
    EXPECT_EQ(steady, run(3));
    // Step 0 is the case that copies, so going there from step 3 also tests that the shifter gives
    // up what it holds when it stops shifting.
    for (const int32_t step : {-2, 0}) {
        SCOPED_TRACE(step);
        const Sound changed = run(step);
        // The steps differ in how much they hold back, so the length may vary by 16 ms, which is
        // 768 frames at 48 kHz.
        EXPECT_NEAR(static_cast<double>(changed.Frames()), static_cast<double>(steady.Frames()),
                    Seconds(0.016));
        EXPECT_LT(LongestSilentRun(changed[0]), 8u);
    }
}

TEST(DialogContour, KeepsTheStartOfTheSelection) {
    const EndedVoice voice = RecordedVoiceEnding();
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{}, std::vector<std::string>{"preset=2"}}) {
        const Sound out = Apply("dialog-contour", voice.alone, settings);
        ASSERT_EQ(out.Frames(), voice.alone.Frames());
        // The first 20 ms are checked by themselves, because a gap or fade that short would hardly
        // move the level of the whole voice.
        const std::size_t start = Seconds(0.02);
        EXPECT_LT(LongestSilentRun(Slice(out[0], 0, start)), 8u);
        EXPECT_NEAR(RmsDb(Slice(out[0], 0, start)), RmsDb(Slice(voice.alone[0], 0, start)), 4);
    }
}

}  // namespace
}  // namespace sonavex::test
