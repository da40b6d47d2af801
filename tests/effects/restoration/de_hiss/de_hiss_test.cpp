/*
 * Tests a hiss remover that compares the sound, bin by bin, with a noise profile that is preset,
 * set by the host or learnt from a passage. The helpers open the effect, read its profile and send
 * a signal as a finished stream. The tests feed in noise of known level and compare the learnt
 * profile with the level worked out by formula, or the output with the input. While learning the
 * effect gives no sound out, and the profile and the mode stay from one stream to the next.
 */
#include "sonavex/params/de_hiss.h"

#include <gmock/gmock.h>

#include "tests/effects/restoration/noise_common/noisy_speech.h"

namespace sonavex::test {
namespace {

using namespace params::de_hiss;
using testing::Each;
using testing::FloatNear;

host::EffectDriver OpenDeHiss() {
    return Open(DSP_ID_DEHISS, FloatFormat(kRate, 1));
}

// The bin count is asked for first, because the buffer must be large enough before the effect
// fills it through the pointer.
Signal HissProfile(host::EffectDriver& effect) {
    Signal levelsDb(effect.Get<uint32_t>(kBinCount));
    float* plane = levelsDb.data();
    effect.GetRecord(kProfile, &plane);
    return levelsDb;
}

Sound WholeStream(host::EffectDriver& effect, const Signal& in) {
    // With the block as long as the input, the whole signal goes in at once, and the end of the
    // stream, set beforehand, falls on that block.
    effect.SetBlockFrames(in.size());
    effect.Set<bool>(kEndOfStream, true);
    return Stream(effect, Mono(in));
}

/// White noise gives normal coefficients of deviation rms x sqrt(N). The median deviation of their
/// magnitudes is 0.399 of that, and a profile lies 30 dB above this over 0.6745.
double ExpectedFloorDb(double noiseRms) {
    // The 64 is the square root of N = 4096, twice the 2048 bins. An rms of 0.003 gives about
    // -58.07 dB.
    return 20 * std::log10(noiseRms * 64 * 0.399 / 0.6745 / 2876.01) + 30;
}

TEST(DeHiss, CleansSpeechByPresetOrAfterLearning) {
    const NoisySpeech& material = NoisySpeech::Get();
    EXPECT_GT(material.QualityDb(Apply("de-hiss", Mono(material.noisy))[0]), 24.0);
    const Sound learnt = Apply("de-hiss", Mono(material.noisy), {"learn=0:2", "floor-offset=-13"});
    EXPECT_GT(material.QualityDb(learnt[0]), 24.0);
}

TEST(DeHiss, ClosedBinsFallByTheReductionLessWhatSmoothingAdds) {
    const Signal faint = WhiteNoise(1e-7, Seconds(0.5));
    const struct {
        std::vector<std::string> settings;
        double changeDb;
    } cases[] = {{{}, -41.7 + 15.56},
                 {{"preset=2"}, -32.7 + 15.56},
                 {{"preset=3"}, -30 + 9.54},
                 {{"smoothing=0", "reduction=60"}, -60}};
    for (const auto& c : cases) {
        const Signal out = Apply("de-hiss", Mono(faint), c.settings)[0];
        EXPECT_NEAR(RmsDb(Slice(out, 2048)) - RmsDb(Slice(faint, 2048)), c.changeDb, 0.05);
    }
}

TEST(DeHiss, PassesEverythingAboveItsProfileUntouched) {
    auto effect = OpenDeHiss();
    Signal levelsDb(2048, NAN);
    levelsDb[0] = -200.0f;
    float* plane = levelsDb.data();
    effect.SetRecord(kProfile, &plane);
    // Neither NaN nor a level below the range is kept: both read back as the lowest level, -160
    // dB. Noise of 0.1 then lies above the profile.
    EXPECT_THAT(HissProfile(effect), Each(FloatNear(-160.0f, 1e-3f)));

    const Signal in = WhiteNoise(0.1, 10000);
    // One sample short of 8192, only 2048 frames come out and 6143 stay held. They must survive
    // the change of mode and join the tail without a seam.
    const Sound head = Stream(effect, Mono(Head(in, 8191)));
    EXPECT_EQ(head.Frames(), 2048u);
    effect.Set<uint32_t>(kMode, 7);  // acts as kRemove, and goes on with what is held
    EXPECT_EQ(effect.Get<uint32_t>(kMode), 7u);
    const Signal tail(in.begin() + 8191, in.end());
    const Signal out = Concatenate(head[0], WholeStream(effect, tail)[0]);
    EXPECT_LT(MaxDifference(Slice(out, 2048), Slice(in, 2048)), 1e-6);
}

TEST(DeHiss, LearnsOneFlatFloorHoweverManyPassagesItGets) {
    auto effect = OpenDeHiss();
    effect.Set<uint32_t>(kMode, kLearn);
    // Not const, because it is later filtered in place: each sample adds 0.8 of its already
    // changed predecessor, which makes the spectrum fall towards high frequencies.
    Signal noise = WhiteNoise(0.003, Seconds(1));
    EXPECT_EQ(WholeStream(effect, noise).Frames(), 0u);
    EXPECT_THAT(HissProfile(effect), Each(FloatNear(ExpectedFloorDb(0.003), 1.5f)));

    // With a falling spectrum, the floor shows whether later passages are judged in the same band.
    for (std::size_t i = 1; i < noise.size(); ++i) noise[i] += 0.8f * noise[i - 1];
    effect = OpenDeHiss();
    effect.Set<uint32_t>(kMode, kLearn);
    WholeStream(effect, noise);
    const float levelDb = HissProfile(effect)[0];
    for (int passage = 0; passage < 3; ++passage) WholeStream(effect, noise);
    EXPECT_THAT(HissProfile(effect), Each(FloatNear(levelDb, 1.0f)));

    // Setting the mode again, even to the same value, starts the learning afresh: the flat -58 dB
    // is read before new sound arrives. Silence then takes the profile down to its lowest level.
    effect.Set<uint32_t>(kMode, kLearn);
    EXPECT_THAT(HissProfile(effect), Each(FloatNear(-58.0f, 1e-3f)));
    WholeStream(effect, Signal(Seconds(0.5)));
    EXPECT_THAT(HissProfile(effect), Each(-160.0f));
}

TEST(DeHiss, LearnsAGivenBandBinByBinAndSeesPastATone) {
    auto effect = OpenDeHiss();
    effect.Set<uint32_t>(kEstimator, kGivenBand);
    effect.Set<float>(kLowFrequency, 1000.0f);
    effect.Set<float>(kHighFrequency, INFINITY);
    effect.Set<uint32_t>(kMode, kLearn);
    WholeStream(effect, Mix(WhiteNoise(0.003, Seconds(2)), Sine(6000, 0.1, Seconds(2))));

    const Signal levelsDb = HissProfile(effect);
    // With 6000 Hz at bin 512 a bin is about 11.72 Hz wide, which puts 1000 Hz near bin 85. The
    // bins before 84 lie below the band and stay at the lowest level.
    EXPECT_THAT(Head(levelsDb, 84), Each(-160.0f));
    EXPECT_THAT(Head(Slice(levelsDb, 84), 300), Each(FloatNear(ExpectedFloorDb(0.003), 2.0f)));
    EXPECT_THAT(Head(Slice(levelsDb, 700), 2048), Each(FloatNear(ExpectedFloorDb(0.003), 2.0f)));
    // Only an upper bound: the tone is far stronger than the noise, and must not lift the floor of
    // its own bin by more than 2 dB.
    EXPECT_LT(levelsDb[512], ExpectedFloorDb(0.003) + 2.0);
}

TEST(DeHiss, NeedsAFormatFirstAndSurvivesWildSettings) {
    const auto fresh = TheLibrary().CreateEffect(DSP_ID_DEHISS);
    EXPECT_EQ(TrySet<uint32_t>(*fresh, kHold, 1), E_FAIL);
    EXPECT_EQ(ProcessOnce(*fresh, Mono(Signal(4)), 4).result, E_POINTER);
    EXPECT_EQ(TryFormat(*fresh, FloatFormat(46, 1)), E_INVALIDARG);

    auto effect = Open(DSP_ID_DEHISS, FloatFormat(8000, 1));
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kBinCount, 512), S_OK);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kBinCount, 2048), E_INVALIDARG);
    EXPECT_EQ(TrySet<float*>(effect.Effect(), kProfile, nullptr), E_POINTER);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kReduction, NAN), E_INVALIDARG);
    // The refused NaN leaves the default reduction in place.
    EXPECT_EQ(effect.Get<float>(kReduction), 41.7f);

    const Signal in = WhiteNoise(0.001, 12000);
    // These values are finite, so they are accepted, but doubling one overflows a float. The
    // settings pile up: the second round also runs with hold and smoothing at their largest, set
    // at the end of the first.
    for (const float wild : {-3e38f, 3e38f}) {
        for (const Index index : {kKnee, kReduction, kFloorOffset}) {
            effect.Set<float>(index, wild);
            EXPECT_TRUE(AllFinite(WholeStream(effect, in)[0]));
        }
        for (const Index index : {kHold, kSmoothing}) effect.Set<uint32_t>(index, UINT32_MAX);
    }
    EXPECT_EQ(effect.Get<uint32_t>(kHold), UINT32_MAX);
}

}  // namespace
}  // namespace sonavex::test
