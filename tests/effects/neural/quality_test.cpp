// What the effects do to sound with the models that are shipped.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric/real_transform.h"
#include "platform/numeric/vector_math.h"
#include "tests/effects/neural/material.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

constexpr std::size_t kSlice = Seconds(0.02);

/// The level of the moments in which the clean speech pauses, or of those in which it speaks.
double LevelDbWhere(bool isPause, SignalView signal) {
    // The clean speech, not `signal`, decides which 20 ms slices count, so `signal` must be
    // aligned with it and no longer than it. Slices between -70 and -35 dB belong to neither
    // group.
    Signal picked;
    for (std::size_t at = 0; at + kSlice <= signal.size(); at += kSlice) {
        const double cleanDb = RmsDb(Slice(CleanSpeech(), at, kSlice));
        if (isPause ? cleanDb < -70 : cleanDb > -35)
            picked.insert(picked.end(), &signal[at], &signal[at] + kSlice);
    }
    return RmsDb(picked);
}

Signal Convolve(SignalView signal, SignalView response) {
    // Multiplying spectra convolves in a circle: the two lengths less one must not exceed 524288,
    // or the tail wraps round onto the start. The two extra floats make room for the last of the
    // 262145 complex bins, since the transform works in place.
    constexpr std::size_t kLength = 1 << 19;
    numeric::RealTransform<float> transform(kLength);
    Signal a = Mix(Signal(kLength + 2), signal), b = Mix(Signal(kLength + 2), response);
    transform.Forward(a, a);
    transform.Forward(b, b);
    numeric::MultiplyBins(b, a);
    transform.Inverse(a, a);
    a.resize(signal.size());
    return a;
}

/// Without delay, by a Blackman-windowed sinc.
Signal LowPassed(SignalView signal, double cutoffHz) {
    constexpr int kHalf = 1000;
    Signal taps;
    for (int n = -kHalf; n <= kHalf; ++n) {
        const double x = std::numbers::pi * n;
        const double window = 0.42 + 0.5 * std::cos(x / kHalf) + 0.08 * std::cos(2 * x / kHalf);
        // At n = 0 the quotient would be 0 / 0, so its limit is written out. The window is 1 there
        // and falls to 0 at both ends.
        taps.push_back(static_cast<float>(
            n == 0 ? 2 * cutoffHz / kRate : window * std::sin(2 * cutoffHz / kRate * x) / x));
    }
    // The taps delay the signal by kHalf samples. The zeros behind it make room for the delayed
    // end, so dropping the first kHalf samples leaves the original length, aligned with the input.
    Signal filtered = Convolve(Concatenate(signal, Signal(kHalf)), taps);
    filtered.erase(filtered.begin(), filtered.begin() + kHalf);
    return filtered;
}

Signal Above(SignalView signal, double cutoffHz) {
    // The subtraction leaves the upper band because the low-passed copy has no delay and the same
    // length.
    return Mix(signal, LowPassed(signal, cutoffHz), -1);
}

// Pearson's correlation of the levels in dB of 20 ms slices. A constant difference in level does
// not change it, so it judges when the sound swells, not how loud it is. `b` must be at least as
// long as `a`, and neither may have a constant level, which would make the divisor zero.
double EnvelopeCorrelation(SignalView a, SignalView b) {
    double n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    for (std::size_t at = 0; at + kSlice <= a.size(); at += kSlice, ++n) {
        const double u = RmsDb(Slice(a, at, kSlice)), v = RmsDb(Slice(b, at, kSlice));
        x += u, y += v, xx += u * u, yy += v * v, xy += u * v;
    }
    return (xy - x * y / n) / std::sqrt((xx - x * x / n) * (yy - y * y / n));
}

TEST(DenoiseGeneral, RemovesHissAndLeavesCleanSpeech) {
    const Signal& speech = CleanSpeech();
    const Signal noisy = AtRatio(speech, WhiteNoise(1, speech.size()), 5);
    const Signal out = Apply("denoise-general", Mono(noisy))[0];
    EXPECT_GE(SiSdrDb(speech, out) - SiSdrDb(speech, noisy), 9);
    // In the pauses the noise is alone, so the fall in level there is what was taken from it.
    EXPECT_GE(LevelDbWhere(true, noisy) - LevelDbWhere(true, out), 16.5);

    // The synthetic speech pauses in digital silence, which tells nothing of the noise, so the
    // quietest frames left are speech. The slightest floor, as any recording has, is enough.
    const auto cleanDb = [](const Signal& clean) {
        return SiSdrDb(clean, Apply("denoise-general", Mono(clean))[0]);
    };
    EXPECT_GE(cleanDb(speech), 23);
    EXPECT_GE(cleanDb(Mix(speech, WhiteNoise(1e-6, speech.size(), 3))), 43.5);
}

TEST(DenoiseGeneral, StrengthAndResidualLevelGiveTheNoiseBack) {
    const Sound hiss = Mono(WhiteNoise(0.05, Seconds(2, 44100)), 44100);
    const auto levelDb = [&](std::vector<std::string> settings) {
        return RmsDb(Apply("denoise-general", hiss, std::move(settings))[0]);
    };
    EXPECT_LT(levelDb({"residual-level=0"}) + 0.2, levelDb({}));
    EXPECT_LT(levelDb({}) + 2, levelDb({"residual-level=80"}));
    EXPECT_LT(levelDb({}) + 3, levelDb({"strength=20"}));
    EXPECT_GE(
        SnrDb(Slice(hiss[0], 640), Slice(Apply("denoise-general", hiss, {"strength=0"})[0], 640)),
        90);
}

TEST(DeWind, RemovesRumbleAndTouchesNothingAboveTheCutoff) {
    const Signal& speech = CleanSpeech();
    const Signal windy = AtRatio(speech, Wind(speech.size()), 0);
    const Signal out = Apply("de-wind", Mono(windy))[0];
    EXPECT_GE(SiSdrDb(speech, out) - SiSdrDb(speech, windy), 9);
    EXPECT_GE(SiSdrDb(speech, Apply("de-wind", Mono(speech))[0]), 19.5);

    const Signal lowOnly = Apply("de-wind", Mono(windy), {"cutoff=200"})[0];
    EXPECT_LT(BandLevelDb(lowOnly, 20, 150), BandLevelDb(windy, 20, 150) - 6);
    // Output less input is what the effect changed. Above 400 Hz that must stay 55 dB below the
    // windy speech; comparing band levels would miss a change of phase.
    EXPECT_LT(BandLevelDb(Slice(Mix(lowOnly, windy, -1), kRate / 10), 400, 20000),
              RmsDb(windy) - 55);
}

TEST(OlderDeWind, RemovesRumbleAndTouchesNothingAboveTheCutoff) {
    const Signal& speech = CleanSpeech();
    const Signal windy = AtRatio(speech, Wind(speech.size()), 0);
    const Sound out =
        RunOlderDeWind(host::DefaultLibraryFile(), Stereo(windy, windy), {"residual-level=0"});
    ASSERT_EQ(out.Frames(), windy.size());
    EXPECT_EQ(out[0], out[1]);
    EXPECT_GE(SiSdrDb(speech, out[0]) - SiSdrDb(speech, windy), 5);
    EXPECT_LT(BandLevelDb(Slice(Mix(out[0], windy, -1), kRate / 10), 1300, 20000),
              RmsDb(windy) - 60);
    // At this rate a frame has fewer bins than the model.
    EXPECT_TRUE(AllFinite(
        RunOlderDeWind(host::DefaultLibraryFile(), Mono(WhiteNoise(0.1, 3000), 1000))[0]));
}

TEST(DeReverb, QuietensThePausesAndKeepsTheLevel) {
    // Over its 0.7 s the noise falls to 1e-3 of its amplitude, which is 60 dB; halfway it is 30 dB
    // down.
    Signal room = WhiteNoise(1, Seconds(0.7));
    for (std::size_t i = 0; i < room.size(); ++i)
        room[i] *= std::pow(1e-3f, static_cast<float>(i) / static_cast<float>(room.size()));
    const Signal wet = AtRatio(CleanSpeech(), Convolve(CleanSpeech(), room), 0);
    // A change of the whole level leaves the contrast as it is, so turning the sound down cannot
    // pass for quieter pauses; the level is checked apart.
    const auto contrastDb = [](SignalView signal) {
        return LevelDbWhere(false, signal) - LevelDbWhere(true, signal);
    };

    // The late power is a smooth estimate, and the tail's power scatters about it from bin to bin
    // and frame to frame: deep in a pause its peaks keep gains well above the floor of -20 dB, and
    // about 8 dB come off. Near the words the frames still hold speech.
    const Signal out = Apply("de-reverb", Mono(wet))[0];
    EXPECT_GE(contrastDb(out) - contrastDb(wet), 4.6);
    EXPECT_LE(RmsDb(wet) - RmsDb(out), 2.1);
    EXPECT_LE(RmsDb(CleanSpeech()) - RmsDb(Apply("de-reverb", Mono(CleanSpeech()))[0]), 1.3);
    EXPECT_NEAR(RmsDb(Apply("de-reverb", Mono(wet), {"strength=0"})[0]), RmsDb(wet), 0.3);
}

TEST(SpectralRecovery, LearnsTheEdgeAndRebuildsTheBandAboveIt) {
    // Without a floor, the empty band has the phases of window leakage, which cancel.
    const Signal floor = WhiteNoise(2e-5, CleanSpeech().size());
    // Both versions share one floor, so they differ by the band above 7 kHz that was taken away.
    const Signal whole = Mix(CleanSpeech(), floor);
    const Signal dull = Mix(LowPassed(CleanSpeech(), 7000), floor);
    const Applied out = RunRecipe("spectral-recovery", Mono(dull), {});
    // The edge is read from the number after the report's first space; stod skips that space and
    // stops at the first character that cannot belong to the number.
    EXPECT_NEAR(std::stod(out.report.substr(out.report.find(' '))), 7000, 200);

    const double bandDb = BandLevelDb(out.sound[0], 7500, 14000) - BandLevelDb(whole, 7500, 14000);
    EXPECT_GE(bandDb, -15);
    EXPECT_LE(bandDb, 6);
    // Steady noise could pass the level check, so the rebuilt band must also swell and fall with
    // the original.
    EXPECT_GE(EnvelopeCorrelation(Above(out.sound[0], 7500), Above(whole, 7500)), 0.7);
    EXPECT_LT(BandLevelDb(Slice(Mix(out.sound[0], dull, -1), kRate / 10), 0, 6000),
              RmsDb(dull) - 70);
}

TEST(SpectralRecovery, AddsNothingAtLevelZeroNorToSilence) {
    for (const uint32_t rate : {44100u, 96000u}) {
        const Sound noise = Mono(WhiteNoise(0.1, rate / 4), rate);
        const Sound out = Apply("spectral-recovery", noise, {"cutoff=20000", "restored-level=0"});
        EXPECT_LT(MaxDifference(Slice(out[0], rate / 50), Slice(noise[0], rate / 50)), 1e-5);
    }
    EXPECT_EQ(Peak(Apply("spectral-recovery", Mono(Signal(9000)), {"preset=0"})[0]), 0);
}

TEST(MusicBalance, SeparatesACentredVoiceFromABand) {
    constexpr uint32_t kCdRate = 44100;
    const Signal voice = Speech(Seconds(10, kCdRate), kCdRate);
    Sound band = Music(voice.size(), kCdRate);
    // Both channels take the gain that brings the left one to the voice's level, which keeps the
    // balance between them.
    const double gain = std::pow(10.0, (RmsDb(voice) - RmsDb(band[0])) / 20);
    for (Signal& channel : band.channels) channel = Scaled(channel, gain);
    const Sound song = Stereo(Mix(band[0], voice), Mix(band[1], voice), kCdRate);

    // The gain in SI-SDR over the unprocessed song, on the left channel. The first 13312 samples
    // are left out on both sides of the comparison.
    const auto gainDb = [&](SignalView wanted, const char* setting) {
        const auto body = [](SignalView signal) { return Slice(signal, 13312); };
        return SiSdrDb(body(wanted), body(Apply("music-balance", song, {setting})[0])) -
               SiSdrDb(body(wanted), body(song[0]));
    };
    EXPECT_GE(gainDb(voice, "accompaniment=-30"), 3);
    EXPECT_GE(gainDb(band[0], "vocals=-30"), 3);
}

}  // namespace
}  // namespace sonavex::test
