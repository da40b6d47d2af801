/*
 * Tests the equaliser that pulls one sound's spectrum towards another's, first through the effect
 * and then through the filter and the FIR design beneath it. In its learning use the effect
 * swallows sound and yields a spectrum after Reset; in matching mode it needs a reference and a
 * target spectrum, from which a filter is designed. Matching holds back up to 1024 frames, so the
 * helpers drain the end of the stream before they compare or measure anything.
 */
#include "sonavex/params/eq_match.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "effects/dynamics/eq_match/match_filter.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::eq_match;

void SetSpectrum(host::EffectDriver& effect, Index index, int32_t rate, const Signal& values) {
    effect.Set<SpectrumData>(index, {rate, static_cast<int32_t>(values.size()), values.data()});
}

// The format comes first, since setting a parameter fails without one, and both spectra are in
// place before matching is switched on.
host::EffectDriver OpenMatching(const Signal& reference, int32_t referenceRate = kRate,
                                const Signal& target = Signal(1024, 1.0f)) {
    auto effect = Open(DSP_ID_EQ_MATCH, FloatFormat(kRate, 1));
    SetSpectrum(effect, kReferenceSpectrum, referenceRate, reference);
    SetSpectrum(effect, kTargetSpectrum, kRate, target);
    effect.Set<Mode>(kMode, Mode::kMatch);
    return effect;
}

// A null input of zero bytes marks the end of the stream. bytes carries the room in and the amount
// written out, so the tail is cut to what really came; one call may not empty the effect.
Signal EndOfStream(host::EffectDriver& effect, std::size_t roomFrames) {
    Signal tail(roomFrames);
    auto* plane = reinterpret_cast<uint8_t*>(tail.data());
    auto bytes = static_cast<int32_t>(roomFrames * sizeof(float));
    EXPECT_EQ(effect.Effect().ProcessPlanar(nullptr, 0, &plane, &bytes), S_OK);
    tail.resize(bytes / sizeof(float));
    return tail;
}

/// The gain of a matching effect at one frequency.
double GainAt(host::EffectDriver& effect, double frequencyHz) {
    effect.Reset();
    // 4800 frames at 48 kHz make DFT bins 10 Hz wide, hence the division below. Where the impulse
    // stands affects the phase alone, which abs drops.
    const Signal response = Stream(effect, Mono(Impulse(4800, 1500)))[0];
    return std::abs(DirectDftBin(Concatenate(response, EndOfStream(effect, 1024)),
                                 static_cast<std::size_t>(frequencyHz / 10)));
}

TEST(EqMatch, TakesOutAColorationWithoutDelayAndAgainFromTheStoredSpectrum) {
    const Signal clean = WhiteNoise(0.1, Seconds(2));
    // An echo one sample either way tilts the spectrum from +2 dB to -2.6 dB and leaves the phase.
    const Signal early = Concatenate(Slice(clean, 1), Signal(1));
    // Both echoes together give the response 1 + 0.26 cos w, which runs from 1.26 (+2 dB) to 0.74
    // (-2.6 dB). It is real and positive, so undoing it needs no change of phase.
    const Signal coloured = Mix(Mix(clean, early, 0.13), Concatenate(Signal(1), clean), 0.13);
    host::Clip reference = ToClip(Mono(Scaled(clean, 0.25)));  // the level does not count
    const Applied matched = RunRecipe("eq-match", Mono(coloured), {.reference = &reference});

    const Signal& out = matched.sound[0];
    ASSERT_EQ(out.size(), clean.size());
    const double offsetDb = RmsDb(out) - RmsDb(clean);
    EXPECT_NEAR(offsetDb, 0.0, 0.3);
    for (const double lowHz : {200, 1000, 5000, 12000, 20000}) {
        // Bands are compared relative to the overall offset, so a small common level error does
        // not hide or fake a wrong spectral shape.
        EXPECT_NEAR(BandLevelDb(out, lowHz, lowHz * 1.15) - BandLevelDb(clean, lowHz, lowHz * 1.15),
                    offsetDb, 0.02);
    }
    EXPECT_GT(SiSdrDb(clean, out), 40.0);
    // The second run has no reference and relies on the record of the first; the sound must agree
    // bit for bit.
    EXPECT_TRUE(RunRecipe("eq-match", Mono(coloured), {.record = matched.record}).sound ==
                matched.sound);
}

TEST(EqMatch, LearnsTheMeanAmplitudeOfItsChannelsAtEveryRate) {
    for (const auto& [rate, bins] :
         {std::pair{8000, 256}, {22050, 512}, {32000, 1024}, {96000, 2048}, {384000, 8192}}) {
        auto effect = Open(DSP_ID_EQ_MATCH, FloatFormat(rate, 2), host::Layout::kInterleaved);
        EXPECT_EQ(effect.Get<SpectrumData>(kLearntSpectrum).values, nullptr);
        // The bins span 0 to rate / 2, so this tone falls on the centre of bin 40: 625 Hz at 8000
        // Hz with 256 bins. The channels' amplitudes 0.6 and 0.2 average to 0.4.
        const Signal tone = Sine(40.0 * rate / (2 * bins), 0.6, 6 * bins, rate);
        EXPECT_EQ(Stream(effect, Stereo(tone, Scaled(tone, 1 / 3.0))).Frames(), 0);
        EXPECT_EQ(effect.Effect().ProcessData(nullptr, 0, nullptr, nullptr), S_OK);
        // Reset completes the learning, so the spectrum is read after it. Another Reset with no
        // sound in between leaves zeros, so a result must be fetched before then.
        effect.Reset();
        const auto learnt = effect.Get<SpectrumData>(kLearntSpectrum);
        EXPECT_EQ(learnt.sampleRate, rate);
        ASSERT_EQ(learnt.count, bins);
        EXPECT_NEAR(learnt.values[40], 0.4, 1e-3);
        effect.Reset();
        EXPECT_EQ(effect.Get<SpectrumData>(kLearntSpectrum).values[40], 0.0f);
    }
}

TEST(EqMatch, FollowsTheReferenceByStrengthWhereBothSpectraSaySomething) {
    Signal reference(256, 1.0f);  // up to 12 kHz, three times as strong above 6 kHz
    std::fill(reference.begin() + 128, reference.end(), 3.0f);
    auto effect = OpenMatching(reference, 24000);
    // The level is taken out first: the reference averages (1 + 3) / 2 = 2, so its halves become
    // gains of 0.5 and 1.5. At 15 kHz the reference has nothing to say and the gain stays 1.
    EXPECT_NEAR(GainAt(effect, 3000), 0.5, 1e-3);
    EXPECT_NEAR(GainAt(effect, 9000), 1.5, 1e-3);
    EXPECT_NEAR(GainAt(effect, 15000), 1.0, 1e-3);
    effect.Set<float>(kStrength, 0.5f);
    effect.Set<SpectrumData>(kTargetSpectrum, effect.Get<SpectrumData>(kTargetSpectrum));
    // Strength moves the gain linearly from 1 towards the full match: 1 + 0.5 * (0.5 - 1) = 0.75.
    EXPECT_NEAR(GainAt(effect, 3000), 0.75, 1e-3);

    SetSpectrum(effect, kReferenceSpectrum, kRate, {-1.0f, -1.0f, 3.0f, 3.0f});  // cannot be built
    // A failed design leaves the previous filter at work.
    EXPECT_NEAR(GainAt(effect, 3000), 0.75, 1e-3);
    SetSpectrum(effect, kTargetSpectrum, kRate, Signal(1024, 0.0f));
    EXPECT_NEAR(GainAt(effect, 3000), 1.0, 1e-3);
}

TEST(EqMatch, GivesBackStreamsOfAnyLengthSampleForSample) {
    auto effect = OpenMatching(Signal(1024, 1.0f));
    for (const std::size_t frames : {0, 1, 300, 1023, 1024, 1100, 20000}) {
        const Signal in = WhiteNoise(0.1, frames);
        // The empty block that follows is not an end of stream: the last 1024 frames, or all of a
        // shorter stream, stay inside.
        Signal out = ProcessOnce(effect.Effect(), Mono(in), frames).sound[0];
        out = Concatenate(out, ProcessOnce(effect.Effect(), Mono({}), 2048).sound[0]);
        EXPECT_EQ(out.size(), frames - std::min<std::size_t>(frames, 1024));
        // Two calls of 512 frames can empty the 1024 held back; the third comes after the end and
        // must still succeed.
        for (int call = 0; call < 3; ++call) out = Concatenate(out, EndOfStream(effect, 512));
        EXPECT_LT(MaxDifference(out, in), 1e-6) << frames;
        effect.Reset();
    }
}

TEST(EqMatch, RefusesBadValuesAndMatchingThatIsNotPrepared) {
    const auto unformatted = TheLibrary().CreateEffect(DSP_ID_EQ_MATCH);
    EXPECT_EQ(TrySet<float>(*unformatted, kStrength, 1), E_FAIL);
    EXPECT_EQ(unformatted->Reset(), S_OK);

    // The mean of -1 and 3 is 1, which leaves a gain of -1, and a negative gain cannot be
    // designed. Too little room is reported ahead of that failure, as the call with 9 frames
    // shows.
    auto driver = OpenMatching({-1.0f, 3.0f});
    IEffectInstance& effect = driver.Effect();
    const Sound block = Mono(Signal(10));
    EXPECT_EQ(ProcessOnce(effect, block, 10).result, E_FAIL) << "no design has succeeded";
    EXPECT_EQ(ProcessOnce(effect, block, 9).result, E_INVALIDARG);
    driver.SetFormat(FloatFormat(44100, 1));
    EXPECT_EQ(ProcessOnce(effect, block, 10).result, E_UNEXPECTED);

    const float values[] = {1.0f, INFINITY};
    for (const SpectrumData bad :
         {SpectrumData{0, 1, values}, {1, 0, values}, {1, 1, nullptr}, {1, 2, values}}) {
        EXPECT_EQ(effect.SetParam(kTargetSpectrum, &bad), E_INVALIDARG);
    }
    EXPECT_EQ(driver.Get<SpectrumData>(kTargetSpectrum).count, 1024);
    EXPECT_EQ(TrySet<SpectrumData>(effect, kLearntSpectrum, {1, 1, values}), E_UNEXPECTED);
    EXPECT_EQ(TrySet<uint32_t>(effect, kMode, 2), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect, kStrength, NAN), E_INVALIDARG);
}

TEST(MatchFilter, SortsAndChecksItsCurve) {
    using enum eqmatch::MatchFilter::DesignResult;
    eqmatch::MatchFilter filter;
    EXPECT_EQ(filter.Design({}), kNoPoints);
    EXPECT_EQ(filter.Design({{0.5f, -0.1f}}), kInvalidGain);
    // This literal rounds to the first float above 1, so the upper bound is tested as tightly as
    // float allows.
    EXPECT_EQ(filter.Design({{1.0000001f, 1}}), kFrequencyOutOfRange);
    EXPECT_EQ(filter.Design({{0.5f, 1}, {0.5f, 2}}), kRepeatedFrequency);
    ASSERT_EQ(filter.Design({{0.75f, 0.5f}, {0.5f, 2}}), kDone);

    Signal response = Impulse(5024, 1500);
    // Input and output are the same buffer, so filtering in place must work. 1024 of the 5024
    // frames are held back.
    ASSERT_EQ(filter.Process(response, response), 4000);
    // Bin 2000 of 4000 is the top frequency, 1. Outside the given points the curve runs to gain 1
    // at both ends: bin 500 is 0.25, halfway from 1 to 2, so 1.5, and bin 1750 is 0.875, halfway
    // from 0.5 to 1, so 0.75.
    for (const auto& [bin, gain] : {std::pair{500, 1.5}, {1250, 1.25}, {1750, 0.75}})
        EXPECT_NEAR(std::abs(DirectDftBin(Slice(response, 0, 4000), bin)), gain, 3e-3);
}

TEST(FirDesign, RaisesAnOddOrderAndRampsAStep) {
    using enum eqmatch::FirDesignState::Result;
    eqmatch::FirDesignState design;
    std::vector<double> taps;
    const eqmatch::Breakpoint highPass[] = {{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}};
    // A symmetric filter of odd order has a zero at the top frequency and could not pass it, so 99
    // becomes 100, which takes 101 taps. The ideal half-band high-pass has 0.5 in the middle and
    // -1 / pi beside it.
    ASSERT_EQ(design.Fir2(99, highPass, taps), kDoneWithHigherOrder);
    ASSERT_EQ(taps.size(), 101);
    EXPECT_NEAR(taps[50], 0.5, 0.005);
    EXPECT_NEAR(taps[51], -1 / std::numbers::pi, 0.005);

    // Here a repeated frequency means a step, which MatchFilter::Design refuses in its own curve.
    // The step needs room for its ramp, and 0.001 is too close to the lower end.
    const eqmatch::Breakpoint atTheEdge[] = {{0, 0}, {0.001, 0}, {0.001, 1}, {1, 1}};
    EXPECT_EQ(design.Fir2(100, atTheEdge, taps), kStepTooNearAnEnd);
    EXPECT_EQ(design.Fir2(100, std::span(highPass).first(3), taps), kNotFromZeroToOne);
}

}  // namespace
}  // namespace sonavex::test
