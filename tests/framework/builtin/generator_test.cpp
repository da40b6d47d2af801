/*
 * Checks the effects that make their own sound, such as silence, noise and a dual tone. Noise is
 * judged by level and spectrum over a long run, while lengths are checked to the exact frame. A
 * generator with a set duration signals its end by giving no bytes, and Reset lets it run again
 * from the start.
 */
#include "sonavex/params/generator.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "framework/builtin/generator/signal_generator.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::generator;

const Sound kTwoSeconds = Mono(Signal(2 * kRate));

Signal Noise(const std::string& type, uint32_t bits) {
    return RunRecipe("noise", kTwoSeconds, {.settings = {"type=" + type}}, bits).sound[0];
}

TEST(Generator, GivesItsDurationInWholeFramesThenSaysItIsComplete) {
    auto effect = Open(DSP_ID_SILENCE, PcmFormat(8000, 1, 8));
    effect.Set<float>(kDuration, 0.5f);
    effect.Set<float>(kDuration, -1.0f);
    effect.SetFormat(PcmFormat(kRate, 2, 16));  // the length follows the new format
    // 40003 bytes hold 10000 whole frames of 4 bytes. Half a second at 48000 Hz is 24000 frames or
    // 96000 bytes, given as 40000, 40000 and 16000, so the duration of -1 has not replaced 0.5.
    std::vector<uint8_t> block(40003);
    std::vector<std::pair<HRESULT, int32_t>> answers;
    for (int call = 0; call < 4; ++call) {
        int32_t bytes = 40003;
        const HRESULT result = effect.Effect().ProcessData(block.data(), 0, block.data(), &bytes);
        answers.emplace_back(result, bytes);
    }
    EXPECT_EQ(answers,
              (decltype(answers){{S_OK, 40000}, {S_OK, 40000}, {S_OK, 16000}, {S_FALSE, 0}}));
    effect.Reset();
    EXPECT_EQ(Drain(effect).Frames(), 24000u);
}

TEST(Generator, SilenceIsSilentAtEveryWidth) {
    for (const uint32_t bits : {8u, 24u, kFloatSamples}) {
        EXPECT_EQ(RunRecipe("silence", Mono(Signal(100, 0.5f)), {}, bits).sound[0], Signal(100));
    }
}

TEST(Generator, EachNoiseHasItsLevelAndColourAtEveryWidth) {
    // Power per hertz, at 1 kHz against three octaves higher.
    const auto tiltDb = [](const Signal& noise) {
        // The upper band is 5600 Hz wide against 700; eight times the width holds 9.03 dB more
        // white noise, and adding that back brings white noise to 0.
        return BandLevelDb(noise, 700, 1400) - BandLevelDb(noise, 5600, 11200) + 9.03;
    };
    for (const uint32_t bits : {16u, 24u, 32u, kFloatSamples}) {
        SCOPED_TRACE(bits);
        const Signal white = Noise("0", bits), pink = Noise("1", bits), walk = Noise("2", bits);
        // Values spread evenly over -1 to 1 have an RMS of 1 over the square root of 3, or -4.77
        // dB.
        EXPECT_NEAR(RmsDb(white), -4.77, 0.1);
        EXPECT_NEAR(tiltDb(white), 0.0, 1.0);
        EXPECT_NEAR(RmsDb(pink), -23.87, 0.2);  // a mean of 2043 steps with a deviation of 482
        EXPECT_NEAR(tiltDb(pink), 8.0, 1.5);    // five rows level off below 750 Hz
        // Shifting the walk by one frame compares neighbours, which may differ by 512 steps of
        // 32768 at most.
        EXPECT_LE(MaxDifference(Slice(walk, 1), Slice(walk, 0, walk.size() - 1)), 512.0 / 32768);
        EXPECT_NEAR(tiltDb(walk), 17.6, 2.0);
    }
    EXPECT_THROW(Noise("1", 8), host::Error);
}

TEST(Generator, OnlyNoiseIsLimitedToEightChannels) {
    for (const DSP_ID id : {DSP_ID_SILENCE, DSP_ID_FADE, DSP_ID_NOISE}) {
        EXPECT_EQ(TryFormat(*TheLibrary().CreateEffect(id), PcmFormat(kRate, 10, 16)),
                  id == DSP_ID_NOISE ? E_INVALIDARG : S_OK);
    }
}

TEST(Generator, AnUnknownNoiseTypeIsRefused) {
    auto effect = Open(DSP_ID_NOISE, FloatFormat(kRate, 8));
    effect.Set<uint32_t>(kNoiseType, kRandomWalk);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kNoiseType, 3), E_NOTIMPL);
    EXPECT_EQ(effect.Get<uint32_t>(kNoiseType), kRandomWalk);
}

TEST(Generator, ADualToneHasItsKeysTwoFrequenciesAndFadesIn) {
    CSignalGenerator generator(CSignalGenerator::Mode::kDualTone);
    generator.Initialize(PcmFormat(8000, 1, 16));
    generator.SetDuration(0.5f);
    generator.SetToneDigit(9);
    host::Clip clip;
    std::vector<uint8_t> room(3000);
    // The room holds 1500 frames, so 4000 frames take at least three rounds; a round of zero bytes
    // ends the loop.
    while (const std::size_t bytes = generator.Generate({}, room).bytes)
        clip.Write(generator.Format(), std::span(room).first(bytes));
    const Signal tone = ToSound(clip)[0];
    ASSERT_EQ(tone.size(), 4000u);
    EXPECT_NEAR(ToneAmplitude(tone, 941, 8000), 0.5, 0.01);
    EXPECT_NEAR(ToneAmplitude(tone, 1336, 8000), 0.5, 0.01);
    // These 40 frames are 5 ms, several periods of both tones, so a low peak comes from the fade
    // and not from the phase.
    EXPECT_LT(Peak(Slice(tone, 0, 40)), 0.1);
}

}  // namespace
}  // namespace sonavex::test
