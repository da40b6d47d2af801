/*
 * Tests two tempo changers as effects, `time-stretch-v2` and `tailor`, and, on their own,
 * RealTimeStretcher and SoundTouch at the rates where they stop working. Lengths are exact in most
 * tests, input frames over speed and rounded to the nearest, while pitch is checked in cents and
 * level in dB. Several tests hold one effect across streams, refused calls and new formats, so the
 * order of their calls is part of what they check. The direct tests show why the limits on the
 * rates exist: beyond them a tone is lost, moves in pitch, or the process dies.
 */
#include <gmock/gmock.h>
#include <soundtouch/SoundTouch.h>

#include <stdexcept>

#include "effects/timepitch/common/real_time_stretcher.h"
#include "sonavex/params/audio_tailor.h"
#include "sonavex/params/time_stretch_v2.h"
#include "tests/effects/timepitch/pass_helpers.h"

namespace sonavex::test {
namespace {

using namespace params::time_stretch_v2;
namespace tailor = params::audio_tailor;

TEST(TimeStretchV2, GivesTheExactLengthAndKeepsOrMovesThePitch) {
    const struct {
        double speed;
        bool keepPitch;
        std::size_t frames;
    } cases[] = {{0.1, true, 4001},   {0.7, true, 20000},  {1.0, true, 20000},
                 {10, true, 100'005}, {0.8, false, 20000}, {2.0, false, 30001}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.speed);
        const Sound out = Apply("time-stretch-v2", Mono(Sine(3000, 0.5, test.frames)),
                                {"speed=" + std::to_string(test.speed),
                                 test.keepPitch ? "keep-pitch=1" : "keep-pitch=0"});
        EXPECT_EQ(out.Frames(), std::lround(test.frames / test.speed));
        // Without keeping the pitch the tone moves with the speed, from 3000 Hz to 2400 Hz at 0.8
        // and to 6000 Hz at 2.0.
        EXPECT_NEAR(CentsOff(out[0], test.keepPitch ? 3000 : 3000 * test.speed), 0, 5);
    }
}

TEST(TimeStretchV2, NeitherFadesTheStartNorShiftsEvents) {
    const Signal tone = Sine(3000, 0.5, 10000);
    const Sound start = Apply("time-stretch-v2", Mono(tone), {"speed=1.25"});
    // Only the first 256 frames count here, since a fade from an empty window would be lost in the
    // level of the whole.
    EXPECT_NEAR(RmsDb(Slice(start[0], 0, 256)), RmsDb(tone), 3);
    const Sound click = Apply("time-stretch-v2", Mono(Impulse(24000, 12000)), {"speed=2"});
    // At speed 2 the impulse at 12000 belongs at 6000. An uncorrected delay would move it later.
    EXPECT_NEAR(PeakPosition(click[0]), 6000, 300);
}

TEST(TimeStretchV2, HoldsBackWhatDoesNotFitAndThenResetsItself) {
    const Sound music = Music(12000);
    auto effect = Open(DSP_ID_TIME_STRETCH_V2, FloatFormat(kRate, 2));
    effect.Set<double>(kSpeed, 0.75);
    // 12000 frames at 0.75 make 16000, so a room of 20000 could take the whole output at once,
    // while 333 below forces the effect to hold most of it back.
    const Sound first = PassThroughNarrowRoom(effect.Effect(), music, 20000);
    EXPECT_EQ(first.Frames(), 16000u);
    // No Reset stands between the passes. The second can equal the first only if the effect clears
    // itself once its stream has been given out.
    EXPECT_EQ(PassThroughNarrowRoom(effect.Effect(), music, 333), first);
}

TEST(TimeStretchV2, TakesSixteenBitsInterleavedAndCanCopyTheFirstChannel) {
    auto effect = Open(DSP_ID_TIME_STRETCH_V2, PcmFormat(kRate, 2, 16), host::Layout::kInterleaved);
    effect.Set<double>(kSpeed, 1.25);
    const Sound tones = Stereo(Sine(3000, 0.5, 15000), Sine(5000, 0.25, 15000));
    const Sound stereo = WholePass(effect, tones);
    EXPECT_EQ(stereo.Frames(), 12000u);
    EXPECT_NEAR(BandLevelDb(stereo[0], 2900, 3100), RmsDb(tones[0]), 1);
    EXPECT_NEAR(BandLevelDb(stereo[1], 4900, 5100), RmsDb(tones[1]), 1);

    // The setting changes between two streams on the same instance, and the pass that follows must
    // use it.
    effect.Set<bool>(kMono, true);
    const Sound mono = WholePass(effect, tones);
    EXPECT_EQ(mono[1], mono[0]);
    // The second channel now has the 3000 Hz of the first and not its own 5000 Hz, so this is a
    // copy and not a mix.
    EXPECT_NEAR(CentsOff(mono[1], 3000), 0, 5);
}

TEST(TimeStretchV2, ResamplesExtremeSpeedsOnlyWithoutKeepingThePitch) {
    const struct {
        double speed;
        double toneHz;
        std::size_t frames;
    } cases[] = {{0.05, 4000, 1000}, {20, 100, 200'000}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.speed);
        auto effect = Open(DSP_ID_TIME_STRETCH_V2, FloatFormat(kRate, 2));
        // Keeping the pitch is on from the start and narrows the range of speeds, so these speeds
        // are refused until kKeepPitch is off.
        EXPECT_EQ(TrySet<double>(effect.Effect(), kSpeed, test.speed), E_INVALIDARG);
        effect.Set<bool>(kKeepPitch, false);
        effect.Set<double>(kSpeed, test.speed);
        // The limit holds from the other side too: while the speed is extreme, keeping the pitch
        // cannot be turned on again. A caller has to change the two in the right order.
        EXPECT_EQ(TrySet<bool>(effect.Effect(), kKeepPitch, true), E_INVALIDARG);
        // Even plain resampling has its bounds. The refused values must also leave the speed as it
        // was, or the length below would be wrong.
        for (const double speed : {0.0, 0.0009, 1001.0, double{NAN}})
            EXPECT_EQ(TrySet<double>(effect.Effect(), kSpeed, speed), E_INVALIDARG);

        effect.SetFormat(FloatFormat(kRate, 2));
        const Sound out =
            WholePass(effect, Stereo(Signal(test.frames), Sine(test.toneHz, 0.5, test.frames)));
        EXPECT_EQ(out.Frames(), std::lround(test.frames / test.speed));
        // The tone at 4000 Hz becomes 200 Hz at speed 0.05, and the one at 100 Hz becomes 2000 Hz
        // at speed 20, both at their old amplitude.
        EXPECT_NEAR(ToneAmplitude(out[1], test.toneHz * test.speed), 0.5, 0.02);
        // The first channel goes in silent and must stay exactly zero, so nothing may leak over
        // from the tone beside it.
        EXPECT_EQ(Peak(out[0]), 0);
    }
}

TEST(TimeStretchV2, AppliesEarlySettingsAndStartsAfreshAfterARefusedFormat) {
    host::EffectDriver effect(TheLibrary().CreateEffect(DSP_ID_TIME_STRETCH_V2),
                              host::Layout::kPlanar);
    // Both settings are made before there is a format, so the effect has to keep them until it can
    // process.
    effect.Set<double>(kSpeed, 2);
    effect.Set<bool>(kKeepPitch, false);
    const Sound tone = Mono(Sine(2000, 0.5, 16000));
    effect.SetFormat(FloatFormat(kRate, 1));
    Stream(effect, tone);

    AudioFormat extensible = PcmFormat(kRate, 1, 16);
    extensible.wFormatTag = kFormatTagExtensible;
    extensible.SubFormat = kSubFormatPcm;
    // Each of these breaks one rule: the sample size, the extensible tag, the number of channels,
    // and the lowest and the highest rate.
    for (const AudioFormat& format : {PcmFormat(kRate, 1, 24), extensible, FloatFormat(kRate, 9),
                                      FloatFormat(6023, 1), FloatFormat(3'000'001, 1)})
        EXPECT_EQ(TryFormat(effect.Effect(), format), E_INVALIDARG);
    // A refused format also takes away the earlier one, so the effect does not go on with the
    // stream it had.
    EXPECT_EQ(ProcessOnce(effect.Effect(), tone, 100).result, E_FAIL);
    EXPECT_EQ(TrySet<bool>(effect.Effect(), 3, true), E_UNEXPECTED);

    effect.SetFormat(FloatFormat(kRate, 1));
    const Sound out = WholePass(effect, tone);
    // 16000 frames at speed 2 make exactly 8000. Audio left from the stream before the refusal
    // would add to that, and the early settings must still be in force.
    EXPECT_EQ(out.Frames(), 8000u);
    EXPECT_NEAR(CentsOff(out[0], 4000), 0, 5);
}

TEST(TimeStretchV2, WorksAtTheEdgesOfItsRates) {
    // The highest rate is searched for, not written down, so the cases below follow the effect if
    // its limit moves. The lowest is 6024, as 6023 is refused in the test above.
    const uint32_t highest =
        HighestRateTaken(DSP_ID_TIME_STRETCH_V2, 1, RealTimeStretcher::kLowestWorkingRate,
                         RealTimeStretcher::kHighestWorkingRate);
    const struct {
        uint32_t rate;
        double speed;
        bool keepPitch;
    } cases[] = {
        {6024, 1.1, false}, {6024, 0.8, true}, {highest, 1.1, false}, {highest, 0.8, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.rate << " Hz at speed " << test.speed);
        // At an eighth of the rate the tone rises to 0.1375 of it at speed 1.1, clear of half the
        // rate.
        const double toneHz = test.rate / 8.0;
        const Signal tone = Sine(toneHz, 0.5, test.rate, test.rate);
        auto effect = Open(DSP_ID_TIME_STRETCH_V2, FloatFormat(test.rate, 1));
        effect.Set<bool>(kKeepPitch, test.keepPitch);
        effect.Set<double>(kSpeed, test.speed);
        const Sound out = WholePass(effect, Mono(tone, test.rate));
        ASSERT_EQ(out.Frames(), std::lround(test.rate / test.speed));
        const SignalView middle = Slice(out[0], out.Frames() / 4, out.Frames() / 2);
        const double movedHz = test.keepPitch ? toneHz : toneHz * test.speed;
        EXPECT_NEAR(RmsDb(middle), RmsDb(tone), 2);
        EXPECT_NEAR(CentsOff(middle, movedHz, test.rate), 0, 10);
    }
}

/// Feeds a second of a tone to the stretcher and answers the level of what comes out, in dB.
double StretchedToneDb(uint32_t rate, double pitchScale, double timeRatio = 1.25) {
    RealTimeStretcher stretcher(rate, 1, {.pitchScale = pitchScale});
    stretcher.SetTimeRatio(timeRatio);
    const Signal tone = Sine(1000, 0.5, rate, rate);
    stretcher.ProcessMono(tone);
    // The silence pushes the tone out of the stretcher's windows, as there is no call here that
    // ends the stream.
    stretcher.ProcessSilence(rate);
    Signal out(stretcher.Available());
    float* plane = out.data();
    // Retrieve takes one pointer per channel, and the span over a single pointer stands for the
    // one mono plane.
    stretcher.Retrieve(std::span(&plane, 1), out.size());
    // The window runs from 0.25 s to 0.75 s of output. The tone lasts about 1 s times the time
    // ratio, so for the ratios used here, 1.0 and 1.25, the window stays inside it.
    return RmsDb(Slice(out, rate / 4, rate / 2));
}

TEST(RealTimeStretcher, FailsBelowAndAboveTheRatesItWorksAt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A sine of amplitude 0.5 has an RMS of 0.354, which is -9.03 dB, so -9 means that the tone
    // came through whole.
    EXPECT_NEAR(StretchedToneDb(RealTimeStretcher::kLowestWorkingRate, 1.1), -9.0, 1.0);
    EXPECT_DEATH(StretchedToneDb(RealTimeStretcher::kLowestWorkingRate - 1, 1.1), "");
    // Far above the range nothing dies. The stretcher quietly loses most of the tone, so only the
    // level reveals it.
    EXPECT_LT(StretchedToneDb(4'000'000, 1.0), -20.0);
    // Just above the highest rate a shift down, as the pitch shifters make, loses the tone.
    EXPECT_NEAR(StretchedToneDb(RealTimeStretcher::kHighestWorkingRate, 0.707107, 1.0), -9.0, 1.0);
    EXPECT_LT(StretchedToneDb(3'100'000, 0.707107, 1.0), -40.0);
}

TEST(Tailor, ChangesTempoRateAndPitchIndependently) {
    const struct {
        std::vector<std::string> settings;
        std::size_t frames;
        double toneHz;
    } cases[] = {{{"tempo=2"}, 12000, 400},
                 {{"tempo=0.2"}, 120'000, 400},
                 {{"rate=1.5"}, 16000, 600},
                 {{"pitch=-12"}, 24000, 200},
                 {{"pitch=12", "tempo=1.5", "rate=0.5"}, 32000, 400}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.settings.front());
        const Sound out = Apply("tailor", Mono(Sine(400, 0.5, 24000)), test.settings);
        EXPECT_EQ(out.Frames(), test.frames);
        EXPECT_NEAR(CentsOff(out[0], test.toneHz), 0, 5);
    }
}

/// Changes the tempo of a tone at a tenth of the rate, as the effect does, and answers how far
/// the result lies from the tone's pitch.
double CentsOffAfterTempo(uint32_t rate, double tempo) {
    soundtouch::SoundTouch processor;
    processor.setSampleRate(rate);
    processor.setChannels(1);
    processor.setTempo(tempo);
    const Signal tone = Sine(rate / 10.0, 0.5, 20 * rate, rate);
    processor.putSamples(tone.data(), tone.size());
    // The processor works in batches and keeps a remainder, which flush forces out before the
    // samples are counted.
    processor.flush();
    Signal out(processor.numSamples());
    // The buffer is cut to what was really received, so no unused zeros enter the pitch
    // measurement.
    out.resize(processor.receiveSamples(out.data(), out.size()));
    return CentsOff(out, rate / 10.0, rate);
}

TEST(Tailor, WorksFromItsLowestRateUpTo192kHz) {
    const struct {
        const char* setting;
        double frames;  ///< per frame of input
        double toneFactor;
    } cases[] = {{"tempo=2", 0.5, 1}, {"tempo=0.5", 2, 1}, {"pitch=5", 1, 1.334840}};
    // The tone follows the rate, 55 Hz at 550 and 19200 Hz at 192000, and the length may be off by
    // 10 ms, only 5.5 frames at the lower rate.
    for (const uint32_t rate : {550u, 192'000u}) {
        const Sound tone = Mono(Sine(rate / 10.0, 0.5, 5 * rate, rate), rate);
        for (const auto& test : cases) {
            SCOPED_TRACE(testing::Message() << test.setting << " at " << rate << " Hz");
            const Sound out = Apply("tailor", tone, {test.setting});
            EXPECT_NEAR(out.Frames(), test.frames * tone.Frames(), 0.01 * rate);
            EXPECT_NEAR(CentsOff(out[0], test.toneFactor * rate / 10.0, rate), 0, 2);
            EXPECT_NEAR(RmsDb(Slice(out[0], out.Frames() / 4, out.Frames() / 2)), RmsDb(tone[0]),
                        0.5);
        }
    }
    // Below it a new tempo also moves the pitch of a tone.
    EXPECT_EQ(TryFormat(*TheLibrary().CreateEffect(DSP_ID_AUDIO_TAILOR), FloatFormat(549, 1)),
              E_INVALIDARG);
    // This goes round the effect to the library itself, since the effect refuses such rates. More
    // than 50 cents off after a pure tempo change is the harm that the limit prevents.
    EXPECT_GT(std::abs(CentsOffAfterTempo(450, 2)), 50);
}

TEST(Tailor, FlushesOnceIntoNarrowPlanesWhatItGivesInterleaved) {
    const Sound music = Music(6000);
    auto effect = Open(DSP_ID_AUDIO_TAILOR, FloatFormat(kRate, 2));
    effect.Set<double>(tailor::kTempo, 0.5);
    // The flush is asked for before the audio goes in and takes effect when the stream ends. It
    // serves one stream only, as the flag reads false afterwards.
    effect.Set<bool>(tailor::kFlush, true);
    EXPECT_EQ(PassThroughNarrowRoom(effect.Effect(), music, 500),
              Apply("tailor", music, {"tempo=0.5"}));
    EXPECT_FALSE(effect.Get<bool>(tailor::kFlush));

    Stream(effect, music);
    effect.Reset();
    effect.Set<bool>(tailor::kFlush, true);
    // Reset throws away the audio held from the stream before, so even with the flush asked for
    // there is nothing left to give.
    EXPECT_EQ(Drain(effect).Frames(), 0u);
}

TEST(Tailor, RefusesWhatIsOutOfRangeAndStartsEachFormatNeutral) {
    auto effect = Open(DSP_ID_AUDIO_TAILOR, FloatFormat(kRate, 1));
    effect.Set<double>(tailor::kTempo, 2);
    // Tempo, pitch and rate each have their own range, and a refused value leaves the stored one
    // alone: the tempo still reads 2 further down.
    EXPECT_EQ(TrySet<double>(effect.Effect(), tailor::kTempo, 0.04), E_INVALIDARG);
    EXPECT_EQ(TrySet<double>(effect.Effect(), tailor::kPitch, 61), E_INVALIDARG);
    EXPECT_EQ(TrySet<double>(effect.Effect(), tailor::kRate, NAN), E_INVALIDARG);
    EXPECT_EQ(TryFormat(effect.Effect(), FloatFormat(192001, 1)), E_INVALIDARG);
    // The upper limit is the library's own, which throws here. The effect has to refuse the rate
    // itself to answer with an error code.
    EXPECT_THROW(soundtouch::SoundTouch().setSampleRate(192001), std::runtime_error);
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono(Signal(8)), 8).result, E_FAIL);

    effect.SetFormat(FloatFormat(kRate, 1));
    EXPECT_EQ(effect.Get<double>(tailor::kTempo), 2);
    effect.Set<bool>(tailor::kFlush, true);
    // The tempo still reads 2, but it is not applied after a new format: 5000 frames come out as
    // 5000 and not as 2500. A caller must set it again for it to act.
    EXPECT_EQ(WholePass(effect, Mono(Sine(400, 0.5, 5000))).Frames(), 5000u);
}

}  // namespace
}  // namespace sonavex::test
