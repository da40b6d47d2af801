/*
 * Compares the chorus, flanger and phaser with formulas for their output, then checks how they
 * behave as running effects. The formula tests send a ramp, an impulse or a tone through a recipe
 * and work out each expected sample or level from the settings. The later tests keep one effect
 * open across calls, because a preset change blends from the last output and that state has to
 * survive block borders, empty blocks and refused values.
 */
#include "sonavex/params/modulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

constexpr double kPi = std::numbers::pi;

/// On a straight line, the output's lag behind the input shows the delay exactly.
Signal Line(std::size_t frames) {
    Signal line(frames);
    // A second at 48000 Hz climbs to 0.48, within full scale, and a delay of d frames lowers the
    // output by d times 1e-5.
    for (std::size_t i = 0; i < frames; ++i) line[i] = static_cast<float>(i) * 1e-5f;
    return line;
}

TEST(Chorus, EachVoiceFollowsItsOwnSweep) {
    const Signal out =
        Apply("chorus", Mono(Line(kRate)),
              {"voices=2", "delay=50", "depth=4", "rate=2", "voice-level=0.5", "dry=0"})[0];
    for (int i = 6000; i < 28000; i += 1000) {
        // At 48 frames per ms the first voice swings between 0 and 192 frames. The second climbs
        // from 2015 to 2303 frames and back in 28235 frames, which is 48000 / 1.7; the loop ends
        // before that period does.
        const double first = 96 * (1 + std::sin(2 * kPi * i / 24000));  // 0..4 ms at 2 Hz
        // One step lower in every setting: 45 +- 3 ms at 1.7 Hz, a triangle from its lowest point.
        const double second = 2015 + 288 * (1 - std::abs(1 - 2.0 * i / 28235));
        // Only i = 18000 is skipped, where the sine is at -1 and the delay shrinks to nothing.
        if (first < 1) continue;
        // With no dry signal the output is the sum of the voices. At i = 6000 the delays are 192
        // and about 2137 frames, which gives 1e-5 * (2904 + 1700), or 0.046.
        EXPECT_NEAR(out[i], 1e-5 * (0.5 * (i - first) + 0.44 * (i - second)), 3e-7) << i;
    }
}

TEST(Flanger, SweepsItsDelayWithTheChannelsApart) {
    const Sound out =
        Apply("flanger", Stereo(Line(kRate), Line(kRate)),
              {"delay=30", "depth=10", "rate=2", "mix=1", "feedback=0", "stereo-phase=0.25"});
    for (int i = 3000; i < 48000; i += 1500) {
        for (const int c : {0, 1}) {
            // 30 ms is 1440 frames and the sweep adds up to 480. Channel 1 runs a quarter period
            // ahead: at i = 6000 the delays are 1680 and 1920 frames.
            const double delay = 1440 + 240 * (1 - std::cos(2 * kPi * (i / 24000.0 + 0.25 * c)));
            // Dry and delayed signal count half each, so the output lags by half the delay.
            EXPECT_NEAR(out[c][i], 1e-5 * (i - delay / 2), 2e-7) << i;
        }
    }
}

TEST(Flanger, FeedbackRepeatsAnImpulse) {
    const Signal out =
        Apply("flanger", Mono(Impulse(1000, 100)), {"delay=5", "mix=1", "feedback=-0.5"})[0];
    EXPECT_NEAR(out[100], 0.5, 1e-6);
    EXPECT_NEAR(out[340], 0.5, 1e-3);
    // The second repeat is half the first with its sign turned. It comes 241 frames later, not
    // 240, as the feedback path adds a frame.
    EXPECT_NEAR(out[581], -0.25, 1e-3);
}

TEST(Phaser, HasTheResponseOfItsAllPassChain) {
    // At the start of a slow sweep the coefficient stays near 1 - depth.
    for (const double hz : {500.0, 2500.0, 9000.0}) {
        const Signal out = Apply("phaser", Mono(Sine(hz, 0.2, 2400)),
                                 {"stages=4", "mix=0.5", "depth=0.5", "feedback=0.4"})[0];
        const std::complex<double> delay = std::polar(1.0, -2 * kPi * hz / kRate);
        // Four equal first-order all-pass stages with a coefficient of 1 - 0.5. They turn the
        // phase and keep the level, so the notches appear only when the dry half is added below.
        const std::complex<double> chain = std::pow((delay - 0.5) / (1.0 - 0.5 * delay), 4);
        // The first 400 frames are left out to let the feedback settle.
        EXPECT_NEAR(ToneAmplitude(Slice(out, 400), hz),
                    0.2 * std::abs(0.5 + 0.5 * chain / (1.0 - 0.4 * delay * chain)), 1e-3);
    }
}

TEST(Phaser, FullFeedbackNeverGivesNan) {
    EXPECT_TRUE(AllFinite(Apply("phaser", Mono(WhiteNoise(0.3, 60 * 8000), 8000),
                                {"stages=6", "mix=1", "depth=1", "rate=5", "feedback=1"})[0]));
}

/// The share of the samples that reach full scale.
double ShareAtFullScale(SignalView signal) {
    // The signal must not be empty, as zero divided by zero would give NaN.
    return static_cast<double>(std::ranges::count_if(
               signal, [](float sample) { return std::abs(sample) >= 0.999f; })) /
           static_cast<double>(signal.size());
}

TEST(Modulation, FeedbackAtTheEndsOfItsRangeBuildsUpNoMoreThanNextToThem) {
    const Signal tone = Sine(220, 0.5, Seconds(4));
    const Signal noise = WhiteNoise(0.2, Seconds(4));
    for (const std::string_view effect : {"phaser", "flanger"}) {
        for (const SignalView input : {SignalView(tone), SignalView(noise)}) {
            for (const double end : {-1.0, 1.0}) {
                const auto share = [&](double feedback) {
                    return ShareAtFullScale(
                        Apply(effect, Mono(Signal(input.begin(), input.end())),
                              {"mix=0.5", "depth=0.5", "feedback=" + std::to_string(feedback)})[0]);
                };
                const double atEnd = share(end);
                EXPECT_LE(atEnd, share(0.99 * end)) << effect << " " << end;
                EXPECT_LT(atEnd, 0.3) << effect << " " << end;  // far from a full-scale square
            }
        }
    }
}

TEST(Modulation, TheBlendAfterAChangeCarriesOnAcrossShortBlocks) {
    const Sound input = Stereo(WhiteNoise(0.2, 600, 1), WhiteNoise(0.2, 600, 2));
    for (const auto& [id, presetIndex] :
         {std::pair<DSP_ID, uint32_t>{DSP_ID_CHORUS, params::chorus::kPreset},
          {DSP_ID_PHASER, params::phaser::kPreset},
          {DSP_ID_FLANGER, params::flanger::kPreset}}) {
        const auto run = [&](std::size_t blockFrames) {
            auto effect = Open(id, FloatFormat(kRate, 2));
            effect.Set<uint32_t>(presetIndex, 1);
            effect.SetBlockFrames(blockFrames);
            return Stream(effect, input);
        };
        const Sound whole = run(600);
        EXPECT_LT(std::abs(whole[0][0]), 0.02) << id;  // faded in from silence
        // Neither 7 nor 19 divides 600, so those runs also end in a shorter block.
        for (const std::size_t frames : {1, 7, 19}) {
            const Sound pieces = run(frames);
            for (const std::size_t c : {0, 1})
                EXPECT_LT(MaxDifference(pieces[c], whole[c]), 1e-6) << id << " " << frames;
        }
    }
}

TEST(Modulation, TheLfeChannelPassesAndAChangeBlendsFromTheLastOutput) {
    const Sound block{kRate, std::vector(6, WhiteNoise(0.2, 3000))};
    for (const auto& [id, presetIndex] :
         {std::pair<DSP_ID, uint32_t>{DSP_ID_CHORUS, params::chorus::kPreset},
          {DSP_ID_PHASER, params::phaser::kPreset},
          {DSP_ID_FLANGER, params::flanger::kPreset}}) {
        auto effect = Open(id, FloatFormat(kRate, 6));
        effect.Set<uint32_t>(presetIndex, 4);
        const Sound first = Stream(effect, block);
        EXPECT_EQ(first[3], block[3]);
        // All six channels carry the same noise, so this shows that the effect was at work while
        // channel 3 passed through unchanged.
        EXPECT_GT(MaxDifference(Slice(first[4], 20), Slice(block[4], 20)), 0.05);

        effect.Set<uint32_t>(presetIndex, 2);
        effect.Set<uint32_t>(presetIndex, 9);
        EXPECT_EQ(effect.Get<uint32_t>(presetIndex), 2u);
        // An empty block between the change and the next sound must not use up or restart the
        // blend.
        ProcessOnce(effect.Effect(), {kRate, std::vector<Signal>(6)}, 0);
        EXPECT_NEAR(Stream(effect, block)[4][0], first[4].back(), 1e-6);
        EXPECT_EQ(TryFormat(effect.Effect(), PcmFormat(kRate, 2, 16)), E_FAIL);
    }
}

TEST(Modulation, TheAdvertisedLimitsAreTakenAndNothingBeyond) {
    using namespace params::chorus;
    auto effect = Open(DSP_ID_CHORUS, FloatFormat(8000, 1));
    for (const float limit : {100.0f, 20.0f}) {
        // Each refused value comes after an accepted limit, which must still be there at the end.
        // NaN compares false with both limits, so a test for being below or above the range would
        // not catch it.
        for (const float value : {limit, 19.9f, 100.1f, NAN}) effect.Set<float>(kDelay, value);
        EXPECT_FLOAT_EQ(effect.Get<float>(kDelay), limit);
    }
}

}  // namespace
}  // namespace sonavex::test
