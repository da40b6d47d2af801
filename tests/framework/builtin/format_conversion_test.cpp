/*
 * Runs the conversion effect in two ways. The recipe test measures the sound that comes out, by
 * duration, pitch and level, while the others open the effect directly and look at its result
 * codes and at the formats, sizes or samples it gives back. Open sets the input format and
 * kOutputFormat the output format, and a refused output format must leave the earlier one in
 * place.
 */
#include "sonavex/params/format_conversion.h"

#include <gtest/gtest.h>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using params::format_conversion::kOutputFormat;

TEST(FormatConversion, KeepsAToneThroughWidthsChannelsAndRates) {
    const struct {
        uint32_t rate, bits;
        std::vector<std::string> settings;
        // Expected change in the level of channel 0. Folding two equal channels into one gives
        // 3.01 dB, a factor of the square root of 2, so an amplitude of 0.5 leaves as about 0.707.
        double gainDb;
    } cases[] = {
        {44100, 16, {"rate=48000", "bits=24"}, 0.0},
        {8000, 8, {"rate=96000", "bits=float", "channels=6"}, 0.0},
        {192000, kFloatSamples, {"rate=8000", "bits=16"}, 0.0},
        {48000, 32, {"channels=1"}, 3.01},
    };
    for (const auto& [rate, bits, settings, gainDb] : cases) {
        // Blocks of 3 frames make the converter carry its state over more than a thousand block
        // borders.
        for (const std::size_t blockFrames : {0, 3}) {
            SCOPED_TRACE(testing::Message() << rate << " in blocks of " << blockFrames);
            const Signal tone = Sine(440, 0.5, rate / 2, rate);
            const Sound out = RunRecipe("convert", Stereo(tone, tone, rate),
                                        {.settings = settings, .blockFrames = blockFrames}, bits)
                                  .sound;
            EXPECT_NEAR(static_cast<double>(out.Frames()) / out.rate, 0.5, 0.01);
            EXPECT_NEAR(DominantFrequency(out[0], 100, 3000, out.rate), 440.0, 0.1);
            EXPECT_NEAR(ToneLevelDb(out[0], 440, out.rate), -6.02 + gainDb, 0.15);
        }
    }
}

TEST(FormatConversion, RefusesAnImpossibleOutputAndKeepsTheOldOne) {
    auto effect = Open(DSP_ID_FORMAT_CONVERSION, PcmFormat(kRate, 1, 16));
    AudioFormat staleAlign = PcmFormat(44100, 2, 16);
    // Two 16-bit channels take 4 bytes a frame; this value is accepted but must not read back
    // below.
    staleAlign.nBlockAlign = 1;
    effect.Set<AudioFormat>(kOutputFormat, staleAlign);
    AudioFormat narrowFloat = FloatFormat(kRate, 2);
    narrowFloat.wBitsPerSample = 16;
    // Each entry is wrong in one respect: no rate, nine channels, 20-bit samples, or float samples
    // 16 bits wide.
    for (const AudioFormat& bad :
         {PcmFormat(0, 2, 16), PcmFormat(kRate, 9, 16), PcmFormat(kRate, 2, 20), narrowFloat}) {
        EXPECT_EQ(TrySet<AudioFormat>(effect.Effect(), kOutputFormat, bad), E_INVALIDARG);
    }
    EXPECT_EQ(effect.Get<AudioFormat>(kOutputFormat), PcmFormat(44100, 2, 16));
}

TEST(FormatConversion, RefusesAnImpossibleInput) {
    auto effect = Open(DSP_ID_FORMAT_CONVERSION, PcmFormat(kRate, 1, 16));
    AudioFormat narrowFloat = FloatFormat(kRate, 2);
    narrowFloat.wBitsPerSample = 16;
    for (const AudioFormat& bad :
         {PcmFormat(0, 2, 16), PcmFormat(kRate, 9, 16), PcmFormat(kRate, 2, 20), narrowFloat}) {
        EXPECT_EQ(effect.Effect().SetInputType(&bad), E_INVALIDARG);
    }
}

TEST(FormatConversion, TakesAZeroByteRateAsTheRateAndBlockAlignGiveIt) {
    const auto preferredBytes = [](AudioFormat format) {
        auto effect = Open(DSP_ID_FORMAT_CONVERSION, format);
        BufferInfo info{};
        EXPECT_EQ(effect.Effect().GetBufferInfo(&info), S_OK);
        return info.inBytes;
    };
    AudioFormat unstated = PcmFormat(44100, 2, 16);
    unstated.nAvgBytesPerSec = 0;
    EXPECT_EQ(preferredBytes(unstated), preferredBytes(PcmFormat(44100, 2, 16)));
    // Two zeros would also compare equal above, so the size itself is checked too.
    EXPECT_GT(preferredBytes(unstated), 0u);
}

TEST(FormatConversion, TooLittleRoomConsumesNothingAndAnExactRoomLosesNothing) {
    const Sound block = Mono(WhiteNoise(0.1, 100), 44100);
    const auto convert = [&](std::size_t roomFrames) {
        auto effect = Open(DSP_ID_FORMAT_CONVERSION, FloatFormat(44100, 1));
        effect.Set<AudioFormat>(kOutputFormat, FloatFormat(48000, 1));
        Signal out;
        // 100 calls of 100 frames make about 10884 frames at 48000 Hz, but a room of 108 takes at
        // most 10800, so the rest has to come out of Drain.
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(ProcessOnce(effect.Effect(), block, 107).result, E_INVALIDARG);
            out = Concatenate(out, ProcessOnce(effect.Effect(), block, roomFrames).sound[0]);
        }
        return Concatenate(out, Drain(effect)[0]);
    };
    EXPECT_EQ(convert(108), convert(500));
}

}  // namespace
}  // namespace sonavex::test
