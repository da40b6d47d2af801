/*
 * Drives the parts beneath the voice effects directly, without a host: pitch tracking, harmonic
 * analysis and synthesis, and the engines that turn blocks of samples into sound. The engines go
 * through Through, which collects their output; the other parts are called frame by frame or on
 * single spectra. Signals with known partials give the expected numbers, so the tests compare with
 * formulas rather than with stored results.
 */
#include <gmock/gmock.h>

#include <limits>
#include <numbers>

#include "effects/timepitch/voice_changer/envelope_shifter.h"
#include "effects/timepitch/voice_changer/robotiser.h"
#include "effects/timepitch/voice_morpher/harmonic_synthesis.h"
#include "effects/timepitch/voice_morpher/voice_morpher.h"
#include "tests/effects/timepitch/voice_signals.h"

namespace sonavex::test {
namespace {

using namespace voice;
using testing::FloatNear;
using testing::Pointwise;

// Takes the engine by forwarding reference: a named engine keeps its state for a later Reset, and
// a temporary works too. Nothing is flushed after the last block, so what the engine still holds
// is not in the result.
template <typename Engine>
Sound Through(Engine&& engine, SignalView input, std::size_t blockFrames = 4096) {
    SampleQueue output;
    for (std::size_t first = 0; first < input.size(); first += blockFrames)
        engine.Process(Slice(input, first, blockFrames), output);
    return Mono({output.View().begin(), output.View().end()});
}

TEST(PitchTracker, BridgesExcursionsAndAcceptsALastingChange) {
    struct Case {
        Signal heard;
        Signal answered;
    };
    // A bridged value lies on a straight line between the pitches kept: 200 between 100 and 110
    // becomes 105. In the third case 112 lies a third of the way from 100 to 136, although 135 is
    // answered as heard.
    const Case cases[] = {
        {{100, 200, 110}, {100, 105, 110}},
        {{100, 0, 0, 0, 120}, {100, 105, 110, 115, 120}},
        // 135 is too far from 100, but it leads smoothly on to 136, which the allowance admits.
        {{100, 300, 135, 136}, {100, 112, 135, 136}},
        // After nine frames 200 is the reference, and 100 the excursion.
        {{100, 200, 200, 200, 200, 200, 200, 200, 200, 200, 100, 210},
         {100, 200, 200, 200, 200, 200, 200, 200, 200, 200, 205, 210}},
    };
    for (const Case& c : cases) {
        PitchTracker tracker;
        Signal answers;
        // The tracker answers eight frames late. Eight repeats of the last pitch push the final
        // answers out, and the first eight answers are dropped: 3 pitches make 11 calls, of which
        // the last 3 count.
        for (const float pitchHz : Concatenate(c.heard, Signal(8, c.heard.back())))
            answers.push_back(tracker.Track(pitchHz));
        EXPECT_THAT(Slice(answers, 8), Pointwise(FloatNear(1e-3f), c.answered));
    }
}

TEST(VoiceAnalyzer, MeasuresTheHarmonicsOfTheFrameEightHopsBack) {
    constexpr uint32_t kCdRate = 44100;
    constexpr double kPitchHz = 173.0;
    CVoiceAnalyzer analyzer(kCdRate, 20);
    ASSERT_EQ(analyzer.GetHop(), 256u);
    ASSERT_EQ(analyzer.GetLookAhead(), 2128u);

    const Signal buzz = Buzz(kPitchHz, 0.4, 5000, kCdRate);
    for (std::size_t hop = 0; hop < 8; ++hop)
        ASSERT_FALSE(analyzer.AnalyzeFrame(Slice(buzz, hop * 256)));
    const VoiceFrame frame = analyzer.AnalyzeFrame(Signal(2128)).value();

    EXPECT_NEAR(frame.pitchHz, kPitchHz, 1.5);
    ASSERT_EQ(frame.harmonics.size(), 20u);
    for (const Harmonic& harmonic : frame.harmonics) {
        const auto k = static_cast<double>(harmonic.number);
        // The phase at frame 1024 of the buzz. The quarter turn taken off expresses a sine as a
        // cosine.
        const double cosinePhase = 2 * std::numbers::pi * (k * kPitchHz * 1024 / kCdRate - 0.25);
        EXPECT_NEAR(harmonic.frequencyHz, k * kPitchHz, 0.05);
        // Levels are of half a partial's amplitude. Partial k of a buzz of 0.4 has the amplitude
        // 0.2 / k, so the first reads 0.1, or -20 dB, and the second about -26 dB.
        EXPECT_NEAR(harmonic.levelDb, 20 * std::log10(0.1 / k), 0.01);
        // The remainder folds whole turns away, so phases just either side of the wrap count as
        // close.
        EXPECT_NEAR(std::remainder(harmonic.phase - cosinePhase, 2 * std::numbers::pi), 0, 0.01);
    }
}

TEST(VoiceAnalyzer, FindsNoVoiceInSilenceOrNoise) {
    for (const Signal& input : {Signal(5000), WhiteNoise(0.1, 5000)}) {
        CVoiceAnalyzer analyzer(kRate, 20);
        for (std::size_t hop = 0; hop < 8; ++hop) analyzer.AnalyzeFrame(Slice(input, hop * 278));
        const VoiceFrame frame = analyzer.AnalyzeFrame(Slice(input, 8 * 278)).value();
        EXPECT_EQ(frame.pitchHz, 0.0f);
        EXPECT_TRUE(frame.harmonics.empty());
    }
}

TEST(VoiceAnalyzer, TellsCleanSpectralPeaksFromRaggedOnes) {
    // A clean peak rises and falls step by step, and the 9 at the far end does not spoil it. In
    // the second row the 1 beside the 3 breaks the rise; the third row climbs to its end and has
    // no top.
    EXPECT_TRUE(IsSpectralPeak(Signal{9, 0, 1, 2, 3, 2, 1, 0, 0, 0}, 6));
    EXPECT_FALSE(IsSpectralPeak(Signal{0, 0, 2, 1, 3, 2, 1, 0, 0, 0}, 4));
    EXPECT_FALSE(IsSpectralPeak(Signal{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3));
}

TEST(HarmonicSynthesis, MatchesTheSpectrumOfASinusoidAlsoAtBothEnds) {
    constexpr std::size_t kSize = 1024;
    ZeroPhaseSpectrum transform(kSize, kSize);
    for (const float bin : {1.7f, 40.0f, 100.5f, 333.21f, 510.4f}) {
        Signal tone(kSize);
        for (std::size_t i = 0; i < kSize; ++i)
            tone[i] = 2 * std::cos(2 * std::numbers::pi * bin * (i - 512.0) / kSize + 0.7);
        Signal measured(kSize + 2);
        Signal synthesised(kSize + 2);
        transform.Analyse(tone, measured);
        // The harmonic's frequency is given in bins here. Its 0 dB stands for the tone's amplitude
        // of 2, and its phase of 0.7 holds at sample 512, the middle of the frame.
        SynthesizeHarmonics(std::array{Harmonic{1, bin, 0.0f, 0.7f}}, 1.0f, 1.0f, synthesised);
        EXPECT_GT(SnrDb(measured, synthesised), 45) << bin;
    }
}

TEST(VoiceMorpher, KeepsAVoiceThatItIsNotAskedToChange) {
    EXPECT_EQ(VoiceMorpher(44100, 200).GetLatency(0), 5200u);

    const Sound input = Mono(Buzz(140, 0.5, Seconds(0.7)));
    VoiceMorpher morpher(kRate, 200);
    const Sound output = Through(morpher, input[0]);
    // From the first frame, and on time: a voice that sets in comes out when it went in.
    EXPECT_NEAR(RmsDb(Slice(output[0], 0, 512)), RmsDb(Slice(input[0], 0, 512)), 1.5);
    const Signal onset = Concatenate(Signal(Seconds(0.2)), input[0]);
    VoiceMorpher fresh(kRate, 200);
    const Sound late = Through(fresh, onset);
    const double afterDb = RmsDb(Slice(late[0], Seconds(0.2) + 100, 500));
    EXPECT_NEAR(afterDb, RmsDb(Slice(input[0], 100, 500)), 2);
    EXPECT_LT(RmsDb(Slice(late[0], Seconds(0.2) - 600, 500)), afterDb - 8);
    for (const int k : {1, 2, 7, 30}) {
        EXPECT_NEAR(ToneLevelDb(Settled(output), 140 * k), ToneLevelDb(Settled(input), 140 * k),
                    0.1);
    }

    // The same voice in blocks of 37 instead of 4096 has to match to the last bit, so neither the
    // block size nor anything from before Reset may leave a trace.
    morpher.Reset();
    EXPECT_EQ(Through(morpher, input[0], 37), output);
}

TEST(VoiceMorpher, MovesPitchAndFormantsIndependently) {
    struct Case {
        float semitones;
        float envelopeReadAt;
    };
    const Signal vowel = Vowel(120, 1500, Seconds(0.7));
    for (const Case c : {Case{7, 1.0f}, {-5, 1.0f}, {0, 0.6f}, {4, 1.5f}}) {
        VoiceMorpher morpher(kRate, 200);
        morpher.SetSemitones(c.semitones);
        // The output at frequency f takes the envelope found at f * envelopeReadAt. With 0.6 a
        // formant at 1500 Hz moves up to 2500 Hz, so the measured one is multiplied back before it
        // is compared.
        morpher.SetWarp(std::array{Knot{0, 0}, Knot{8000, 8000 * c.envelopeReadAt}});
        const Sound output = Through(morpher, vowel);
        const double pitchHz = 120 * std::exp2(c.semitones / 12.0);
        EXPECT_NEAR(DominantFrequency(Settled(output), 0.6 * pitchHz, 1.4 * pitchHz), pitchHz, 0.3);
        EXPECT_NEAR(FormantHz(Settled(output), pitchHz) * c.envelopeReadAt, FormantHz(vowel, 120),
                    40);
        EXPECT_NEAR(RmsDb(Settled(output)), RmsDb(vowel), 3);
    }
}

TEST(VoiceMorpher, WarpsUnvoicedSoundToo) {
    const Signal noise = WhiteNoise(0.1, Seconds(0.7));
    const Signal hiss = Mix(noise, Slice(noise, 4), -1);  // silent at 12 kHz, loudest at 6 kHz
    VoiceMorpher morpher(kRate, 200);
    // Output at f reads the envelope at 2 * f: 3 kHz gets the loud 6 kHz, and 6 kHz gets the
    // silent 12 kHz.
    morpher.SetWarp(std::array{Knot{0, 0}, Knot{12000, 24000}});
    const Sound output = Through(morpher, hiss);
    EXPECT_GT(BandLevelDb(Settled(output), 2800, 3200),
              BandLevelDb(Settled(output), 5800, 6200) + 12);
}

TEST(VoiceMorpher, RecoversFromWildSamples) {
    Signal input = Buzz(140, 0.5, Seconds(0.8));
    input[3000] = std::numeric_limits<float>::quiet_NaN();
    input[6000] = std::numeric_limits<float>::infinity();
    // Finite itself, but its square of 1e38 is already close to the largest float, about 3.4e38.
    input[9000] = 1e19f;
    const Sound output = Through(VoiceMorpher(kRate, 200), input);
    EXPECT_NEAR(ToneAmplitude(Slice(output[0], Seconds(0.4)), 140), 0.25, 0.01);
}

TEST(EnvelopeShifter, TriplesTheFormantAndKeepsThePitch) {
    const Signal vowel = Mix(Vowel(120, 900, Seconds(0.7)), WhiteNoise(0.002, Seconds(0.7)));
    const Sound output = Through(CVoiceSpectralEngine(kRate), vowel, 100);
    EXPECT_NEAR(FormantHz(Settled(output), 120), 3 * FormantHz(vowel, 120), 400);
    // The window holds only the 23rd partial of 120 Hz, at 2760 Hz. Had the pitch tripled as well,
    // the partials would be at 2520 and 2880 Hz, both outside.
    EXPECT_NEAR(DominantFrequency(Settled(output), 2710, 2810), 23 * 120, 1);
    EXPECT_NEAR(RmsDb(Settled(output)), RmsDb(vowel),
                1.5);  // the overlap of the frames is divided out

    EXPECT_EQ(Through(CVoiceSpectralEngine(kRate), Signal(2048 + 557)), Mono(Signal(2 * 557)));
}

TEST(Robotiser, TurnsASteadyToneIntoABuzzAtTheFrameRate) {
    const Signal tone = Sine(1000, 0.5, Seconds(0.7));
    const Sound output = Through(CVoiceStage(kRate), tone, 100);
    EXPECT_GT(SnrDb(Settled(output), Slice(Settled(output), 512)), 60);
    // The robot's partials are multiples of 93.75 Hz, and the eleventh, at 1031.25 Hz, is the
    // nearest to the tone of 1000 Hz.
    EXPECT_NEAR(DominantFrequency(Settled(output), 50, 5000), 11 * kRate / 512.0, 1);
    EXPECT_NEAR(RmsDb(Settled(output)), RmsDb(tone), 3);
}

}  // namespace
}  // namespace sonavex::test
