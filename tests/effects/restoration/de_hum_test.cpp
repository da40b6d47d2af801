/*
 * Checks hum removal from the outside and from within. Most tests feed tones, speech or songs
 * through the whole effect and then measure what is left of each tone or read the detector's
 * report. Others drive one instance through its parameters to pin down refusals, clamping and
 * in-place processing. The last ones take the notch filters and the running medians alone,
 * comparing them with a freshly built filter and with a sorted history.
 */
#include "sonavex/params/de_hum.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effects/restoration/dehum/median_accumulator.h"
#include "effects/restoration/dehum/notch_filter.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::de_hum;

// Each tone has the amplitude 0.02, which is -34 dB, the level that the removal test counts from.
Signal WithTones(Signal signal, const std::vector<double>& frequencies, uint32_t rate) {
    for (const double hz : frequencies) signal = Mix(signal, Sine(hz, 0.02, signal.size(), rate));
    return signal;
}

TEST(DeHum, RemovesTheHarmonicsAndKeepsTheProgramme) {
    for (const uint32_t rate : {8000u, 192000u}) {
        SCOPED_TRACE(rate);
        const Signal in =
            WithTones(Signal(Seconds(8, rate)), {50, 100, 150, 200, 250, 300, 1030}, rate);
        const Sound out = Apply("de-hum", Mono(in, rate));
        // Narrow notches take long to settle, so only what follows the first 7.5 seconds is
        // measured.
        const SignalView settled = Slice(out[0], Seconds(7.5, rate));
        for (int k = 1; k <= 6; ++k) {
            // The first four harmonics must fall by 90 dB, to below -124 dB, and the fifth and
            // sixth by 50 dB, to below -84 dB.
            EXPECT_LT(ToneLevelDb(settled, 50.0 * k, rate), -34 - (k <= 4 ? 90 : 50)) << k;
        }
        EXPECT_NEAR(ToneAmplitude(settled, 1030, rate), 0.02, 1e-5);
    }
}

TEST(DeHum, FindsTheFundamental) {
    constexpr uint32_t kLowRate = 16000;
    const Signal speech = Speech(Seconds(10, kLowRate), kLowRate);
    const Signal noisy = Mix(speech, WhiteNoise(0.001, speech.size()));
    Signal spoiled = WithTones(noisy, {60}, kLowRate);
    // A single NaN in the middle of the recording must not spoil the detection.
    spoiled[Seconds(3, kLowRate)] = NAN;
    // In the third case 50 Hz itself is absent and has to be inferred from 100 and 150 Hz. Plain
    // silence must count as having no hum.
    const std::pair<Signal, const char*> cases[] = {
        {WithTones(noisy, {50}, kLowRate), "hum at 50 Hz\n"},
        {WithTones(noisy, {60, 120, 180}, kLowRate), "hum at 60 Hz\n"},
        {WithTones(noisy, {100, 150}, kLowRate), "hum at 50 Hz\n"},
        {spoiled, "hum at 60 Hz\n"},
        {Signal(speech.size()), "no hum found\n"},
    };
    for (const auto& [in, report] : cases)
        EXPECT_EQ(RunRecipe("de-hum", Mono(in, kLowRate), {.settings = {"mode=1"}}).report, report);

    // 2.4 seconds are too little for a finding, and the output must then equal the input exactly.
    const Sound tooShort = Mono(Sine(50, 0.1, Seconds(2.4)));
    EXPECT_EQ(Apply("de-hum", tooShort, {"mode=1"}), tooShort);  // a frequency of 0 passes all
}

// Recordings without a line in their spectrum hold no hum, though their voices, notes and room
// noise are steadier in places than the rest; hum 30 dB under the recorded speech is found, and a
// note held as steadily between the mains' harmonics is not hum.
TEST(DeHum, FindsHumOnlyWhereThereIsSome) {
    const Signal speech = RecordedSpeech().channels[0];
    // The root of two turns an RMS level into the peak of a sine. Speech at -20 dB would get hum
    // at -50 dB, an RMS of 0.00316 and an amplitude of 0.00447.
    const double humAmplitude = std::sqrt(2.0) * std::pow(10.0, (RmsDb(speech) - 30) / 20);
    std::vector<std::pair<Sound, std::string>> cases = {
        {Mono(speech), "no hum found\n"},
        {Mono(Mix(speech, Sine(50, humAmplitude, speech.size()))), "hum at 50 Hz\n"},
        {Mono(Mix(speech, Sine(60, humAmplitude, speech.size()))), "hum at 60 Hz\n"},
        {Mono(Mix(speech, Sine(70, humAmplitude, speech.size()))), "no hum found\n"},
    };
    for (const char* song : kSongs) cases.emplace_back(RecordedSong(song), "no hum found\n");
    for (const auto& [in, report] : cases)
        EXPECT_EQ(RunRecipe("de-hum", in, {.settings = {"mode=1"}}).report, report);
}

TEST(DeHum, GivesTheRemovedHumEvenInPlace) {
    const Signal in = WithTones(WhiteNoise(0.1, 4800), {50}, kRate);
    auto effect = Open(DSP_ID_DEHUM, FloatFormat(kRate, 1));
    effect.Set<Mode>(kMode, kHumOnly);
    Signal hum = in;
    auto* plane = reinterpret_cast<uint8_t*>(hum.data());
    auto bytes = static_cast<int32_t>(hum.size() * sizeof(float));
    // Input and output share one plane and one byte count, so the effect must not need an input
    // sample again after writing over it.
    ASSERT_EQ(effect.Effect().ProcessPlanar(&plane, bytes, &plane, &bytes), S_OK);
    // What was removed plus what the normal mode leaves must give the input back.
    EXPECT_LT(MaxDifference(Mix(hum, Apply("de-hum", Mono(in))[0]), in), 1e-7);

    effect.Set<Mode>(kMode, kDetect);
    // Detection produces no audio, so the output planes may be null, but the pointer for the
    // output size may not. The size comes back as 0.
    EXPECT_EQ(effect.Effect().ProcessPlanar(&plane, bytes, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(effect.Effect().ProcessPlanar(&plane, bytes, nullptr, &bytes), S_OK);
    EXPECT_EQ(bytes, 0);
}

// The reads depend on the writes before them, refused ones included, so the steps cannot be
// reordered.
TEST(DeHum, KeepsClampsAndRefusesItsSettings) {
    auto effect = Open(DSP_ID_DEHUM, FloatFormat(8000, 1));
    using Levels = std::array<int32_t, kMaxHarmonics>;
    EXPECT_EQ(effect.Get<Levels>(kLevel), (Levels{-60, -56, -52, -48, -43, -39, -35, -30}));
    effect.Set<int32_t>(kPreset, 2);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 0);
    effect.Set<int32_t>(kPreset, 3);
    // The braces set the first level to -60 and the other seven to 0 dB.
    EXPECT_EQ(effect.Get<Levels>(kLevel), Levels{-60});

    // The stream runs at 8000 Hz, so 4001 Hz lies just above half the rate. The refused write must
    // leave the 60 Hz in place.
    EXPECT_EQ(TrySet<int32_t>(effect.Effect(), kFrequency, 4001), E_INVALIDARG);
    EXPECT_EQ(effect.Get<int32_t>(kFrequency), 60);
    // Nine is one more than the eight harmonics that have a level.
    EXPECT_EQ(TrySet<int32_t>(effect.Effect(), kHarmonics, 9), E_INVALIDARG);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 4);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kSlope, NAN), E_INVALIDARG);
    EXPECT_EQ(effect.Get<float>(kSlope), 0.0f);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), kNoPreset);

    const Sound noise = Mono(WhiteNoise(0.1, 800), 8000);
    // The same instance streams the noise again for each level, so the comparisons hold only if
    // nothing of an earlier run lingers in the filters.
    const auto atLevel = [&](int32_t levelDb) {
        effect.Set<int32_t>(kLevel, levelDb);
        return Stream(effect, noise);
    };
    // A level above 0 dB acts as 0 dB, a notch that changes nothing, while levels far below the
    // range act as -70 dB.
    EXPECT_EQ(atLevel(3), noise);
    EXPECT_EQ(atLevel(-30000), atLevel(-70));
}

// The second argument is the quality: 1000 Hz / 20 gives a notch 50 Hz wide, whose upper edge lies
// at 1025 Hz. Both implementations must have the gain 0.3 there, whatever their structure.
TEST(NotchFilter, HasItsEdgeGainHalfAWidthFromTheCentre) {
    constexpr float kEdgeGain[] = {0.3f};
    dehum::NotchFilter direct(1000.0 / kRate, 20, kEdgeGain[0]);
    dehum::NotchFilterIpp cascade(1000.0 / kRate, 20, kEdgeGain);
    for (dehum::DeHumFilter* notch : std::array<dehum::DeHumFilter*, 2>{&direct, &cascade}) {
        Signal tone = Sine(1025, 1.0, kRate / 2);
        // The tone is filtered in place, and its first quarter of a second is left out of the
        // measurement as settling time.
        notch->Process(tone, tone);
        EXPECT_NEAR(ToneAmplitude(Slice(tone, kRate / 4), 1025), 0.3, 0.005);
    }
}

TEST(NotchFilter, RetunedStartsAfreshLikeANewOne) {
    constexpr float kEdgeGains[] = {0.01f, 0.1f};
    dehum::NotchFilterIpp retuned(60.0 / kRate, 700, kEdgeGains);
    Signal noise = WhiteNoise(0.1, 4800);
    retuned.Process(noise, noise);
    // The retuned filter goes from two harmonics to one and has just been fed with noise. With a
    // quality of 7000 any remaining state would ring for a long time, so exact equality with the
    // fresh filter shows that the state was cleared and the second notch dropped.
    retuned.Retune(50.0 / kRate, 7000, std::span(kEdgeGains).first(1));
    dehum::NotchFilterIpp fresh(50.0 / kRate, 7000, std::span(kEdgeGains).first(1));

    const Signal tone = Mix(Sine(50, 0.5, 4800), WhiteNoise(0.01, 4800, 3));
    Signal fromRetuned(tone.size());
    Signal fromFresh(tone.size());
    retuned.Process(tone, fromRetuned);
    fresh.Process(tone, fromFresh);
    EXPECT_EQ(fromRetuned, fromFresh);
}

/// The medians that the hum detector keeps per bin, across pages of the store, with ties and with
/// rows that rise, fall and scatter, against a sorted copy of each row's history.
TEST(MedianRows, AgreeWithTheSortedHistoryOfEachRow) {
    constexpr std::size_t kRows = 3;
    constexpr std::size_t kPushes = 300;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> steps(-20, 20);
    dehum::CMedianRows rows(kRows);
    dehum::CMedianAccumulator last;
    std::array<std::vector<float>, kRows> history;
    for (std::size_t n = 1; n <= kPushes; ++n) {
        // One row rises, one falls, and one scatters in eighths between -2.5 and 2.5. That last
        // row has just 41 possible values for 300 pushes, so ties are certain. Quarters and
        // eighths are exact in a float, which allows comparison for equality.
        const std::array<float, kRows> values = {static_cast<float>(n), -static_cast<float>(n) / 4,
                                                 static_cast<float>(steps(random)) / 8};
        rows.Push(values);
        last.Push(values[kRows - 1]);
        for (std::size_t row = 0; row < kRows; ++row) {
            std::vector<float> sorted = history[row];
            sorted.push_back(values[row]);
            history[row] = sorted;
            std::ranges::sort(sorted);
            // With an even count this is the upper of the two middle values, not their mean.
            ASSERT_EQ(rows.Median(row), sorted[n / 2]) << n << ' ' << row;
        }
        ASSERT_EQ(last.Median(), rows.Median(kRows - 1)) << n;
    }

    // After clearing, the 300 old values must have no influence: of 5 and -1 the upper one is the
    // median.
    last.Clear();
    last.Push(5.0f);
    last.Push(-1.0f);
    EXPECT_EQ(last.Count(), 2u);
    EXPECT_EQ(last.Median(), 5.0f);
}

}  // namespace
}  // namespace sonavex::test
