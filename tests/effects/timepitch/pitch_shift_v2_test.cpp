/*
 * Checks the finer pitch shift as a whole effect and then two of its parts, the harmonic and
 * percussive splitter and the WSOLA stretcher, on their own. The effect tests open an instance,
 * set the pitch and measure a whole pass by cents, level and length, or compare it exactly with
 * another pass. The part tests feed signals straight in and read the sample queues that the parts
 * fill, without ending the stream, so those queues can be shorter than the input would suggest.
 */
#include "sonavex/params/pitch_shift_v2.h"

#include <gmock/gmock.h>

#include "effects/timepitch/common/real_time_stretcher.h"
#include "effects/timepitch/pitch_shift_v2/harmonic_percussive_splitter.h"
#include "effects/timepitch/pitch_shift_v2/wsola_stretcher.h"
#include "tests/effects/timepitch/pass_helpers.h"

namespace sonavex::test {
namespace {

using namespace params::pitch_shift_v2;

TEST(PitchShiftV2, ShiftsEachChannelAndKeepsLengthAndLevel) {
    const struct {
        // The ratio is 2^(semitones / 12), so 0.37 gives 1.021602. The last case shows the limit:
        // 1000 semitones shift by a factor of 4 only, two octaves, while Get still answers 1000.
        float semitones;
        double ratio;
        uint32_t rate;
    } cases[] = {{-6, 0.707107, 8000},  {0.37f, 1.021602, 44100}, {0, 1, kRate},
                 {6, 1.414214, 192000}, {12, 2, kRate},           {1000, 4, kRate}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.semitones);
        auto effect = Open(DSP_ID_PITCH_SHIFT_V2, FloatFormat(test.rate, 2));
        effect.Set<float>(kPitch, test.semitones);
        EXPECT_EQ(effect.Get<float>(kPitch), test.semitones);
        const std::size_t frames = test.rate / 3;
        // Different tones and levels in the two channels make a swap or a mix of them show up as a
        // wrong pitch.
        const Sound tones = Stereo(Sine(2500, 0.5, frames, test.rate),
                                   Sine(3000, 0.1, frames, test.rate), test.rate);
        const Sound out = WholePass(effect, tones);
        ASSERT_EQ(out.Frames(), frames);
        EXPECT_NEAR(CentsOff(out[0], 2500 * test.ratio, test.rate), 0, 3);
        EXPECT_NEAR(CentsOff(out[1], 3000 * test.ratio, test.rate), 0, 3);
        EXPECT_NEAR(RmsDb(out[0]), RmsDb(tones[0]), 1.5);
    }
}

TEST(PitchShiftV2, ShiftsUpAndDownAtTheEdgesOfItsRates) {
    // The highest common rate that it takes in stereo.
    constexpr uint32_t kHighRate = 192000;
    // Without this, a failure at 192000 Hz below could mean that the rate is refused and not that
    // the shift is wrong.
    ASSERT_GE(HighestRateTaken(DSP_ID_PITCH_SHIFT_V2, 2, RealTimeStretcher::kLowestWorkingRate,
                               RealTimeStretcher::kHighestWorkingRate),
              kHighRate);
    for (const uint32_t rate : {RealTimeStretcher::kLowestWorkingRate, kHighRate}) {
        // Tying the tone to the rate keeps it at the same place in the spectrum. At 192000 Hz it
        // is 10000 Hz, and six semitones up make it about 14142 Hz.
        const double toneHz = rate / 19.2;  // 2500 Hz at 48 kHz
        const std::size_t frames = rate / 2;
        const Sound tones =
            Stereo(Sine(toneHz, 0.5, frames, rate), Sine(1.2 * toneHz, 0.1, frames, rate), rate);
        for (const float semitones : {-6.0f, 6.0f}) {
            SCOPED_TRACE(testing::Message() << semitones << " at " << rate << " Hz");
            auto effect = Open(DSP_ID_PITCH_SHIFT_V2, FloatFormat(rate, 2));
            effect.Set<float>(kPitch, semitones);
            const Sound out = WholePass(effect, tones);
            ASSERT_EQ(out.Frames(), frames);
            const double ratio = std::exp2(semitones / 12);
            for (std::size_t c = 0; c < 2; ++c) {
                // The middle half leaves out the start and the end, where the level need not have
                // settled.
                const SignalView middle = Slice(out[c], frames / 4, frames / 2);
                // The second channel's tone is 1.2 times the first, hence the factor 1 + 0.2 * c.
                EXPECT_NEAR(CentsOff(middle, (1 + 0.2 * c) * toneHz * ratio, rate), 0, 3);
                EXPECT_NEAR(RmsDb(middle), RmsDb(tones[c]), 1.5);
            }
        }
    }
}

TEST(PitchShiftV2, ShiftsAnAttackInPlaceAndWithoutPreEcho) {
    constexpr std::size_t kOnset = 12000;
    // The burst is 96 frames of 4000 Hz between stretches of silence, eight periods at 48 kHz, so
    // whatever sounds well before or after it was put there by the shift.
    const Signal burst =
        Mix(Signal(24000),
            Concatenate(Signal(kOnset), Concatenate(Sine(4000, 0.5, 96), Signal(12000))));
    const auto shift = [&](const std::string& amount) {
        return Apply("pitch-shift-v2", Mono(burst),
                     {"pitch=5", "transient-preservation=" + amount})[0];
    };
    const Signal kept = shift("1");
    const std::size_t peak = PeakPosition(kept);
    EXPECT_NEAR(peak, kOnset, 400);
    // Five semitones are a factor of 1.33484, which moves 4000 Hz to about 5339 Hz. The 256 frames
    // around the peak hold few periods, hence the wide 50 cents.
    EXPECT_NEAR(CentsOff(Slice(kept, peak - 128, 256), 4000 * 1.33484), 0, 50);
    const Signal smeared = shift("0");
    // Each tail is taken from 300 frames after its own peak, so a different delay with
    // preservation off does not distort the comparison.
    EXPECT_LT(RmsDb(Slice(kept, peak + 300)),
              RmsDb(Slice(smeared, PeakPosition(smeared) + 300)) - 20);
    // Sound spread ahead of the attack would show here, in the silence up to 500 frames before the
    // onset.
    EXPECT_LT(Peak(Slice(kept, 0, kOnset - 500)), 0.001);
}

TEST(PitchShiftV2, DrainsThroughAnyRoomAndRepeatsAfterAReset) {
    const Sound music = Music(15000);
    auto effect = Open(DSP_ID_PITCH_SHIFT_V2, FloatFormat(kRate, 2), host::Layout::kInterleaved);
    effect.Set<float>(kPitch, -2);
    // The pitch is set before this second SetFormat, so the match with `pitch=-2` below also shows
    // that a new format keeps it.
    effect.SetFormat(FloatFormat(kRate, 2));
    EXPECT_EQ(Drain(effect).Frames(), 0u);
    const Sound first = WholePass(effect, music);
    EXPECT_EQ(first, Apply("pitch-shift-v2", music, {"pitch=-2"}));

    // NaN and infinity persist in sums and filter states. As NaN compares unequal even to itself,
    // a single one left after Reset would fail the last comparison.
    Stream(effect, Stereo(Signal(9000, NAN), Signal(9000, INFINITY)));
    effect.Reset();
    const Sound second = PassThroughNarrowRoom(effect.Effect(), music, 777);
    EXPECT_EQ(second.Frames(), music.Frames());
    EXPECT_EQ(second, first);
}

TEST(PitchShiftV2, RefusesWhatItCannotTakeAndEndsItsThreads) {
    auto effect = TheLibrary().CreateEffect(DSP_ID_PITCH_SHIFT_V2);
    // No format has been set yet, and until then the effect takes no settings.
    EXPECT_EQ(TrySet<float>(*effect, kPitch, 1), E_FAIL);
    for (const AudioFormat& format :
         {PcmFormat(kRate, 2, 16), FloatFormat(RealTimeStretcher::kLowestWorkingRate - 1, 1),
          FloatFormat(RealTimeStretcher::kHighestWorkingRate + 1, 1)})
        EXPECT_EQ(TryFormat(*effect, format), E_INVALIDARG);

    ASSERT_EQ(TryFormat(*effect, FloatFormat(kRate, 8)), S_OK);
    EXPECT_EQ(TrySet<float>(*effect, kTransientPreservation, NAN), E_INVALIDARG);
    uint8_t frame[32] = {};
    // Eight float channels make a frame of 32 bytes, so a room of 31 cannot hold even one.
    int32_t room = sizeof(frame) - 1;
    EXPECT_EQ(effect->ProcessData(frame, sizeof(frame), frame, &room), E_INVALIDARG);

    const std::size_t threads = CountEntries("/proc/self/task");
    effect.reset();
    // Linux lists one entry here per thread of the process. The strict comparison demands that
    // more than eight ended with the effect, which is more than one per channel.
    EXPECT_LT(CountEntries("/proc/self/task") + 8, threads);
}

TEST(HarmonicPercussiveSplitter, HasTheTunedSizesAtTheCommonRates) {
    using testing::FieldsAre;
    using testing::FloatNear;
    // FieldsAre matches the fields by their order in the struct, so reordering them breaks this
    // test even when the sizes stay the same.
    EXPECT_THAT(SplitterGeometry(44100),
                FieldsAre(2048, 512, 101, 31, 1024, 557, FloatNear(223, 0.01)));
    EXPECT_THAT(SplitterGeometry(48000),
                FieldsAre(2048, 512, 91, 33, 1024, 512, FloatNear(204.88, 0.01)));
}

TEST(HarmonicPercussiveSplitter, SeparatesAClickFromAToneAndLosesNothing) {
    const Signal tone = Sine(1000, 0.1, 30000);
    const Signal click = Impulse(30000, 12000);
    const Signal input = Mix(tone, click);
    for (const float preservation : {0.5f, 0.0f}) {
        CHarmonicPercussiveSplitter splitter(kRate);
        splitter.SetTransientPreservation(preservation);
        SampleQueue harmonic;
        SampleQueue percussive;
        // The input comes in two uneven pieces, the first of 100 frames, far less than the 2048 of
        // the geometry above, so the splitter has to carry it over to the next call.
        splitter.Process(Slice(input, 0, 100), harmonic, percussive);
        splitter.Process(Slice(input, 100), harmonic, percussive);
        ASSERT_GT(harmonic.Size(), 18000u);
        // The two parts must add up to the input again, whatever the split between them.
        EXPECT_GT(SnrDb(input, Mix(harmonic.View(), percussive.View())), 110);
        if (preservation == 0) {
            // With no preservation the percussive queue still fills, but with exact zeros, so the
            // harmonic one carries the whole input.
            EXPECT_EQ(Peak(percussive.View()), 0);
        } else {
            EXPECT_GT(SnrDb(Slice(click, 6000), Slice(percussive.View(), 6000)), 15);
        }
    }
}

TEST(WsolaStretcher, ScalesTheDurationAndJoinsAToneInPhase) {
    const Signal tone = Sine(443, 0.5, 24000);
    for (const float scale : {0.25f, 0.7f, 1.5f, 4.0f}) {
        SCOPED_TRACE(scale);
        CWsolaStretcher stretcher(1024, 512, 128, scale);
        SampleQueue out;
        stretcher.Process(tone, out);
        // Nothing flushes the stretcher, so part of the input stays inside, and what is missing
        // grows with the scale. At 4.0 the output may lie 7136 frames from 96000, at 0.25 only
        // 1886 from 6000.
        EXPECT_NEAR(out.Size(), 24000 * scale, 1536 + 1400 * scale);
        // Pieces joined out of phase would cancel in part and spread energy beside 443 Hz, which
        // lowers the level in this band.
        EXPECT_NEAR(BandLevelDb(out.View(), 410, 480), RmsDb(tone), 0.2);
        EXPECT_NEAR(CentsOff(out.View(), 443), 0, 10);
    }
}

}  // namespace
}  // namespace sonavex::test
