/*
 * Measures the sound and the parameter behaviour of the equaliser, voice, reverb, upmix and echo
 * effects. Most cases send synthetic tones, noise or clicks through an effect and compare levels,
 * differences or exact samples with values worked out in the test. Open keeps one effect instance
 * for checks on its parameters and formats, while Apply and ApplyAt name an effect and pass its
 * settings as text. Expected failures go through TrySet, TryFormat or a single processed block, so
 * that the returned code can be compared.
 */
#include <algorithm>
#include <array>

#include "sonavex/params/eq_echo.h"
#include "sonavex/params/equaliser.h"
#include "sonavex/params/room_reverb.h"
#include "sonavex/params/upmix.h"
#include "tests/siblings/support.h"

namespace sonavex::test {
namespace {

using Bands = std::array<float, 10>;
constexpr double kMinus3Db = 0.70711;

double CentreHz(std::size_t band) {
    // Octave steps: band 0 is 31.25 Hz, band 5 is 1000 Hz and band 9 is 16000 Hz.
    return 31.25 * (1 << band);
}

/// The worst distance from `wanted` at the band centres, for 24-bit mono.
double WorstBandErrorDb(host::EffectDriver& effect, const Bands& wanted) {
    // Ten tones add up to at most 0.05, and a boost of 20 dB raises that to 0.5, so the
    // measurement stays clear of full scale.
    constexpr double kAmplitude = 0.005;
    const uint32_t rate = effect.Format().nSamplesPerSec;
    Signal tones(Seconds(1.5, rate));
    std::size_t bands = 0;
    // Bands too close to half the rate are left out. At 8000 Hz the limit is 3600 Hz, so seven
    // bands up to 2000 Hz are measured; at 36000 Hz it is 16200 Hz, which just admits the tenth.
    for (; bands < wanted.size() && CentreHz(bands) <= 0.45 * rate; ++bands)
        tones = Mix(tones, Sine(CentreHz(bands), kAmplitude, tones.size(), rate));
    const Sound out = Stream(effect, Mono(tones, rate));
    double worst = 0.0;
    for (std::size_t band = 0; band < bands; ++band) {
        // Skips the first second, so that the filters have settled before the tone is measured.
        const double gain = ToneAmplitude(Slice(out[0], rate), CentreHz(band), rate) / kAmplitude;
        worst = std::max(worst, std::abs(20 * std::log10(gain) - wanted[band]));
    }
    return worst;
}

TEST(Equaliser, MeetsEachBandAtItsCentre) {
    const Bands curves[] = {
        {0, 0, 0, 0, 0, 12, 0, 0, 0, 0},
        {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
        {20, -20, 20, -20, 20, -20, 20, -20, 20, -20},
        {-20, -20, 20, 20, -6.5f, 3, -20, -20, -20, 20},
    };
    for (const uint32_t rate : {8000u, 36000u, 44100u, 48000u, 96000u}) {
        for (const Bands& curve : curves) {
            auto effect = Open(DSP_ID_EQUALISER, PcmFormat(rate, 1, 24));
            for (uint32_t band = 0; band < curve.size(); ++band)
                effect.Set<float>(params::equaliser::kFirstBand + band, curve[band]);
            EXPECT_LT(WorstBandErrorDb(effect, curve), 1.0) << rate << " Hz, " << &curve - curves;
        }
    }
}

TEST(Equaliser, PresetsLoadBandsAndABandMakesItCustom) {
    using namespace params::equaliser;
    auto effect = Open(DSP_ID_EQUALISER, PcmFormat(kRate, 1, 24));
    effect.Set<uint32_t>(kPreset, 15);
    EXPECT_LT(WorstBandErrorDb(effect, {-12, -9, -4, 0, 3, 4, 3, -2, -8, -12}), 0.1);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 16), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kFirstBand, NAN), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kLastBand + 1, 0), E_INVALIDARG);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 15u);

    // Changing one band turns the preset to 0 but keeps the other bands: parameter 2 still holds
    // -9, the second value of preset 15. A finite value out of range is clamped, here to -20,
    // whereas the NaN above was refused. The format change in between must not lose any of this.
    effect.Set<float>(3, -6.5f);
    effect.Set<float>(4, -1e30f);
    effect.SetFormat(FloatFormat(44100, 2));
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), 0u);
    EXPECT_EQ(effect.Get<float>(2), -9.0f);
    EXPECT_EQ(effect.Get<float>(3), -6.5f);
    EXPECT_EQ(effect.Get<float>(4), -20.0f);
}

TEST(Equaliser, SaturatesRatherThanWraps) {
    const Sound in = Mono(Sine(1000, 0.9, 4800));
    const Sound out = ApplyAt(16, "equaliser", in, {"1khz=12"});
    EXPECT_NEAR(Peak(out[0]), 1.0, 1e-4);
    // 12 dB lifts the 0.9 sine to about 3.6, far into clipping. Even a full square wave keeps
    // about 6.3 dB against its own sine, so clipping passes the limit of 6, while wrapped samples
    // would fall below it.
    EXPECT_GT(SiSdrDb(Slice(in[0], 2400), Slice(out[0], 2400)), 6.0);
}

TEST(VoiceCurves, ShapeTheBandsFromTheFirstBlock) {
    const struct {
        DSP_ID id;
        Bands first;
        Bands second;
    } voices[] = {
        {DSP_ID_TELEPHONE_VOICE,
         {-20, -20, -20, -18, -10, 10, 10, -5, -15, -20},
         {-20, -20, -10, -8, -1, 1, 1, -2, -5, -10}},
        {DSP_ID_RADIO_VOICE,
         {-20, -20, -20, -18, 0, 10, 10, -5, -15, -12},
         {-20, -20, -20, -18, 0, 10, -5, -5, -15, -12}},
    };
    for (const auto& voice : voices) {
        auto effect = Open(voice.id, PcmFormat(kRate, 1, 24));
        // No parameter has been set yet, so this curve is the default; value 1 of parameter 0
        // selects the second.
        EXPECT_LT(WorstBandErrorDb(effect, voice.first), 0.4);
        effect.Set<uint32_t>(0, 1);
        EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), 0, 2), E_INVALIDARG);
        EXPECT_LT(WorstBandErrorDb(effect, voice.second), 0.4);
    }
}

TEST(EffectsObject, NeutralSettingsAreBitExact) {
    for (const uint32_t bits : {8, 16, 24, 32}) {
        // Stereo would not fit in this list, because voice removal alters it even at its defaults.
        for (const std::size_t channels : {1, 3, 8}) {
            const Sound in = Noise(channels, 700);
            for (const char* effect : {"equaliser", "room-reverb", "voice-removal"})
                EXPECT_EQ(ApplyAt(bits, effect, in), Quantised(in, bits)) << effect << bits;
        }
    }
}

TEST(RoomReverb, DecaysInTheSetTimeAndAddsAboutTheInputsEnergy) {
    const Signal click = Impulse(Seconds(2.0), 0, 0.9f);
    for (const double decay : {0.25, 1.0}) {
        const Sound out = ApplyAt(24, "room-reverb", Stereo(click, click),
                                  {"size=0.5", "amount=1", "decay=" + std::to_string(decay)});
        const auto levelAt = [&](double seconds) {
            return BandLevelDb(Slice(out[0], Seconds(seconds), Seconds(0.3)), 100, 1500);
        };
        // The level drop over 0.6 s is extended to 60 dB and compared with 0.2 + 2.8 * decay
        // seconds. For decay 0.25 that is 0.9 s, a drop of 40 dB between the two points; for 1.0
        // it is 3 s, a drop of 12 dB.
        EXPECT_NEAR(60 * 0.6 / (levelAt(0.3) - levelAt(0.9)) / (0.2 + 2.8 * decay), 1.0, 0.1);

        // The output contains the dry click at full level, so subtracting it leaves the
        // reverberation alone. That must stay silent for the first 31.25 ms and differ between
        // left and right.
        const Signal tail = Mix(out[0], click, -1.0);
        EXPECT_NEAR(GainDb(click, tail), 0.0, 2.0);
        EXPECT_LT(Peak(Slice(tail, 0, Seconds(0.025 * 1.25))), 1e-6);
        EXPECT_LT(SiSdrDb(tail, Mix(out[1], click, -1.0)), -15.0);
    }
}

TEST(RoomReverb, MixesInTheStreamsWidthAndLeavesTheBassChannelDry) {
    for (const uint32_t bits : {8, 16, 24, 32}) {
        const Sound in = Quantised(Noise(6, 6000), bits);
        const Sound wet = ApplyAt(bits, "room-reverb", in, {"amount=1"});
        const Sound mixed = ApplyAt(bits, "room-reverb", in, {"amount=1", "wet=0.25"});
        // One step of the sample format, 2 / 2^bits: about 0.0078 for 8 bits. The floor of 1e-6
        // leaves room for float rounding at 24 and 32 bits.
        const double step = std::max(std::ldexp(2.0, -static_cast<int>(bits)), 1e-6);
        // Makes sure the reverberation is strong; otherwise the mixing check below would pass with
        // an effect that does nothing.
        EXPECT_LT(SnrDb(in[4], wet[4]), 6.0);
        EXPECT_LE(MaxDifference(mixed[4], Mix(Scaled(in[4], 0.75), wet[4], 0.25)), step) << bits;
        EXPECT_EQ(wet[3], in[3]);
    }
}

TEST(RoomReverb, AnySettingLeavesThePreset) {
    using namespace params::room_reverb;
    auto effect = Open(DSP_ID_ROOM_REVERB, FloatFormat(kRate, 2));
    effect.Set<int32_t>(kPreset, 3);
    EXPECT_EQ(TrySet<int32_t>(effect.Effect(), kPreset, 5), E_INVALIDARG);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 3);
    EXPECT_EQ(effect.Get<float>(kDecay), 0.8f);
    // Leaving the preset changes just the one setting: kWet still has the 0.7 that preset 3
    // loaded.
    effect.Set<float>(kSize, 0.7f);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 0);
    EXPECT_EQ(effect.Get<float>(kSize), 0.7f);
    EXPECT_EQ(effect.Get<float>(kWet), 0.7f);
}

TEST(RoomReverb, RefusesAWetLevelBeyondItsRange) {
    using namespace params::room_reverb;
    auto effect = Open(DSP_ID_ROOM_REVERB, FloatFormat(kRate, 2));
    effect.Set<int32_t>(kPreset, 3);
    // These are refused, not clamped, so the preset's value must survive each attempt.
    for (const float wet : {11.0f, -10.0f, NAN}) {
        EXPECT_EQ(TrySet<float>(effect.Effect(), kWet, wet), E_INVALIDARG);
        EXPECT_EQ(effect.Get<float>(kWet), 0.7f);
    }
}

TEST(VoiceRemoval, RemovesTheCentreAndKeepsTheSidesAndTheBass) {
    const std::size_t frames = Seconds(0.5);
    const Signal centre =
        Mix(Mix(Sine(1000, 0.2, frames), Sine(120, 0.2, frames)), Sine(40, 0.2, frames));
    // Added to the left and subtracted from the right, so it has no centre part and must come
    // through unchanged.
    const Signal side = Sine(3000, 0.2, frames);
    Sound in = Stereo(Mix(centre, side), Mix(centre, side, -1.0));
    // A broken sample could circulate in a recursive filter for good. The levels are taken from
    // the second half, which must be unaffected.
    in.channels[0][10] = NAN;
    in.channels[1][20] = INFINITY;
    auto effect = Open(DSP_ID_VOICE_REMOVAL, FloatFormat(kRate, 2));
    for (const Signal& channel : Stream(effect, in).channels) {
        const auto gainAt = [&](double hz) {
            // Every tone has amplitude 0.2, so the 3000 Hz level of the input serves as the
            // reference for all four.
            return ToneLevelDb(Slice(channel, frames / 2), hz) - ToneLevelDb(side, 3000);
        };
        // The centre falls by 80 dB per decade above a 120 Hz corner, which gives about -73.7 dB
        // at 1000 Hz.
        EXPECT_NEAR(gainAt(1000), -80 * std::log10(1000 / 120.0), 0.5);
        EXPECT_NEAR(gainAt(120), -3.01, 0.05);
        EXPECT_NEAR(gainAt(40), 0.0, 0.05);
        EXPECT_NEAR(gainAt(3000), 0.0, 0.01);
    }
}

Signal Delayed(SignalView signal, double seconds) {
    // Keeps the length by dropping as much from the end as the silence adds in front; the signal
    // must be at least as long as the delay.
    return Concatenate(Signal(Seconds(seconds)),
                       Slice(signal, 0, signal.size() - Seconds(seconds)));
}

TEST(Upmix, SpreadsStereoByItsMode) {
    const Sound in = Quantised(Noise(2, 12000), 24);
    const Signal mid = Scaled(Mix(in[0], in[1]), 0.5);
    const Signal side = Scaled(Mix(in[0], in[1], -1.0), 0.5);
    // centre scales the half sum sent to channel 2, surround the half difference sent to channels
    // 4 and 5.
    const struct {
        std::string mode;
        double centre;
        double surround;
    } modes[] = {{"mode=0", 0.707, 0.707}, {"mode=1", 0.5, 1.0}, {"mode=2", 1.0, 0.35}};
    for (const auto& mode : modes) {
        const Sound six = ApplyAt(24, "upmix", in, {mode.mode, "channels=6"});
        EXPECT_EQ(six[0], in[0]);
        EXPECT_EQ(six[1], in[1]);
        EXPECT_GT(SnrDb(Scaled(mid, mode.centre), six[2]), 90);
        EXPECT_NEAR(BandLevelDb(six[3], 10, 80), BandLevelDb(mid, 10, 80), 1.0);
        EXPECT_LT(BandLevelDb(six[3], 500, 2000), BandLevelDb(mid, 500, 2000) - 40);
        EXPECT_GT(SnrDb(Scaled(Delayed(side, 0.012), mode.surround), six[4]), 90);
        // The two surrounds are exact opposites, so they cancel when summed to mono.
        EXPECT_EQ(six[5], Scaled(six[4], -1.0));

        const Sound eight = ApplyAt(24, "upmix", in, {"channels=8", mode.mode});
        // With eight channels the surround signal goes to two pairs, each 3 dB lower, which keeps
        // the total power. The second pair is delayed by 20 ms instead of 12.
        EXPECT_GT(SnrDb(Scaled(six[4], kMinus3Db), eight[4]), 80);
        EXPECT_GT(SnrDb(Scaled(Delayed(side, 0.02), -mode.surround * kMinus3Db), eight[7]), 80);
    }
}

TEST(Upmix, FoldsWidensAndSharesOutSixChannels) {
    const Sound in = Quantised(Noise(6, 1000, 0.05), 24);
    // The centre feeds both sides and each surround its own side. Channel 3, the bass, is left out
    // of the fold.
    const Signal left = Mix(in[0], Mix(in[2], in[4]), kMinus3Db);
    const Signal right = Mix(in[1], Mix(in[2], in[5]), kMinus3Db);
    const std::pair<const char*, double> widths[] = {
        {"mode=0", 1}, {"mode=1", 1.5}, {"mode=2", 0.5}};
    for (const auto& [mode, width] : widths) {
        const Sound two = ApplyAt(24, "upmix", in, {mode, "channels=2"});
        // Widening must leave the sum of both channels alone and scale just their difference, for
        // example by 1.5 in mode 1.
        EXPECT_GT(SnrDb(Mix(left, right), Mix(two[0], two[1])), 80);
        EXPECT_GT(SnrDb(Scaled(Mix(left, right, -1.0), width), Mix(two[0], two[1], -1.0)), 80);
    }
    EXPECT_EQ(ApplyAt(24, "upmix", in, {"channels=6"}), in);
    const Sound eight = ApplyAt(24, "upmix", in, {"channels=8"});
    EXPECT_EQ(eight[3], in[3]);
    EXPECT_GT(SnrDb(Scaled(in[5], kMinus3Db), eight[5]), 80);
    EXPECT_EQ(eight[7], eight[5]);
}

TEST(Upmix, TheOutputPlanesFollowTheChosenCountAndTheLatestFormat) {
    using namespace params::upmix;
    auto effect = Open(DSP_ID_UPMIX, FloatFormat(kRate, 1));
    // One channel in and no output count chosen yet: processing fails until a usable format or
    // count is set.
    EXPECT_EQ(ProcessOnce(effect.Effect(), Noise(1, 10), 100).result, E_FAIL);
    effect.SetFormat(FloatFormat(kRate, 4));
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kChannels, 6), E_INVALIDARG);
    effect.SetFormat(FloatFormat(kRate, 2));
    EXPECT_EQ(ProcessOnce(effect.Effect(), Noise(2, 10), 10).sound.Frames(), 10u);

    // Six is accepted here because stereo is held; with four channels it was refused above. Once
    // chosen, it also holds for the later mono and four-channel formats.
    effect.Set<uint32_t>(kChannels, 6);
    effect.Set<uint32_t>(kMode, 2);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kChannels, 3), E_INVALIDARG);
    EXPECT_EQ(effect.Get<uint32_t>(kChannels), 6u);
    EXPECT_EQ(effect.Get<uint32_t>(kMode), 2u);
    for (const uint32_t channels : {1, 4}) {
        effect.SetFormat(PcmFormat(22050, channels, 24));
        effect.ExpectOutput(PcmFormat(22050, 6, 24));
        const Sound in = Quantised(Noise(channels, 3000, 0.1, 22050), 24);
        const Sound out = Stream(effect, in);
        EXPECT_EQ(out[0], in[0]);
        // Mono is copied to the centre as well as to the front left; the last of four channels
        // becomes the right surround.
        EXPECT_EQ(out[channels == 1 ? 2 : 5], in.channels.back());
    }
}

TEST(EqEcho, RepeatsAtTheDelayForUpToTenSeconds) {
    constexpr uint32_t kLowRate = 8000;
    const struct {
        const char* delay;
        std::size_t spacing;
        // Repeats stop after 100 echoes or 10 seconds, whichever comes first. At 8000 Hz, 100 *
        // 400 frames is 5 s, while 25 * 3200 and 5 * 16000 frames are both 10 s. The clip lasts
        // 12.5 s, so an echo too many would show.
        int echoes;
    } cases[] = {{"delay=0", 1, 0},
                 {"delay=50", 400, 100},
                 {"delay=400", 3200, 25},
                 {"delay=2000", 16000, 5}};
    const Signal click = Impulse(Seconds(12.5, kLowRate), 7, 0.5f);
    for (const auto& c : cases) {
        Signal expected = click;
        for (int k = 1; k <= c.echoes; ++k)
            expected[7 + k * c.spacing] = static_cast<float>(0.5 * std::pow(0.98, k));
        const Sound out = Apply("eq-echo", Mono(click, kLowRate), {c.delay, "decay=0.98"});
        EXPECT_LT(MaxDifference(out[0], expected), 1e-4) << c.delay;
    }
}

TEST(EqEcho, OnlyTheEchoesAreEqualised) {
    const std::size_t burst = Seconds(0.1);
    const Signal tones = Mix(Sine(1000, 0.1, burst), Sine(8000, 0.1, burst));
    const Sound in{kRate, std::vector(5, Concatenate(tones, Signal(Seconds(0.4))))};
    const Sound out = Apply("eq-echo", in, {"preset=3"});
    // The first echo of this preset starts at frame 18480, 385 ms in; until then the output must
    // equal the input exactly.
    EXPECT_EQ(MaxDifference(Slice(out[4], 0, 18480), Slice(in[4], 0, 18480)), 0.0);
    const SignalView echo = Slice(out[4], 18480, burst);
    const double decayDb = 20 * std::log10(0.64);
    // The band gain and the decay add up in decibels: 0.64 is about -3.88 dB, so the echo of the
    // 1000 Hz tone is expected 2.87 dB above the original.
    EXPECT_NEAR(ToneLevelDb(echo, 1000) - ToneLevelDb(tones, 1000), 6.75 + decayDb, 0.1);
    EXPECT_NEAR(ToneLevelDb(echo, 8000) - ToneLevelDb(tones, 8000), 5.48 + decayDb, 0.1);
    EXPECT_EQ(out[3], in[3]);
}

TEST(EqEcho, OverloadSaturatesOnTheWayIntoTheEqualiser) {
    const Sound out = Apply("eq-echo", Mono(Impulse(1000, 0, 1.5f)), {"delay=10", "decay=0.5"});
    EXPECT_EQ(out[0][0], 1.0f);
    // The click of 1.5 is limited to 1.0 before it is stored, so its echo is 0.5; limiting the
    // output alone would give 0.75.
    EXPECT_EQ(out[0][480], 0.5f);
}

TEST(EqEcho, IgnoresWhatItCannotTake) {
    using namespace params::eq_echo;
    auto effect = Open(DSP_ID_EQ_ECHO, FloatFormat(kRate, 2));
    effect.Set<int32_t>(kPreset, 2);
    effect.Set<int32_t>(kPreset, 6);
    effect.Set<float>(kDelay, 2001);
    effect.Set<float>(kDecay, NAN);
    effect.Set<float>(kFirstBand, NAN);
    effect.Set<uint32_t>(kUnused, 9);
    // The unusable values have left preset 2 in force, with its delay of 250 and last band of -8.
    // A valid band value then turns the preset to 0.
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 2);
    EXPECT_EQ(effect.Get<float>(kDelay), 250.0f);
    EXPECT_EQ(effect.Get<float>(kLastBand), -8.0f);
    effect.Set<float>(kLastBand, -20);
    EXPECT_EQ(effect.Get<int32_t>(kPreset), 0);

    EXPECT_EQ(ProcessInPlace(effect.Effect(), std::vector<uint8_t>(8), 8).result, E_NOTIMPL);
    EXPECT_EQ(ProcessOnce(effect.Effect(), Noise(2, 10), 9).result, E_INVALIDARG);
    EXPECT_EQ(TryFormat(effect.Effect(), PcmFormat(kRate, 2, 16)), E_FAIL);
}

}  // namespace
}  // namespace sonavex::test
