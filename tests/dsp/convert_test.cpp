/*
 * Checks the audio format converters by pushing short signals through them and comparing the
 * output with tabulated values, a directly computed filter or measured tone levels. Sample width,
 * channel mixing and rate conversion are covered in turn. The resampler tests share Resample,
 * which cuts a sound into blocks and joins what comes out, and KaiserTap, from which expected
 * gains and samples are worked out independently of the converter.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/convert/format_converter.h"
#include "dsp/convert/polyphase_resampler.h"
#include "dsp/convert/preview_converter.h"
#include "dsp/convert/sample_converter.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

// Gives the bit pattern of a float, so that integer and float samples can share the uint32_t
// columns of one table.
constexpr uint32_t F(float value) {
    return std::bit_cast<uint32_t>(value);
}
// kFloatSamples is a tag rather than a width; a float sample occupies 32 bits.
constexpr uint32_t WidthOf(uint32_t bits) {
    return bits == kFloatSamples ? 32 : bits;
}

TEST(SampleConverter, ConvertsTheTellingValuesOfEachPair) {
    constexpr uint32_t f = kFloatSamples;
    const struct {
        uint32_t fromBits, toBits, in, out;
    } cases[] = {
        {8, 16, 0, 0x8000},
        {8, 24, 255, 0x7F0000},
        {8, 32, 127, 0xFF000000},
        {8, f, 255, F(0.9921875f)},
        {16, 8, 0x8000, 0},
        {16, 8, 0, 128},
        {16, 24, 0xFFFF, 0xFFFF00},
        {16, f, 0x8000, F(-1)},
        {24, 16, 0xFFFFFF, 0xFFFF},
        {24, 8, 0x7FFFFF, 255},
        {24, f, 0x400000, F(0.5f)},
        {32, 24, 0x80000100, 0x800001},
        {32, f, 0xC0000000, F(-0.5f)},
        {f, 8, F(0), 127},
        {f, 8, F(1), 254},
        {f, 8, F(NAN), 128},
        {f, 16, F(-1.5f), 0x8001},
        {f, 16, F(0.99999f), 32766},
        {f, 16, F(NAN), 0},
        {f, 24, F(1), 0x7FFFFF},
        {f, 32, F(1), 0x7FFFFFFF},
        {f, 32, F(-1), 0x80000000},
        {f, 32, F(0.5f), 0x40000000},
        {f, 32, F(NAN), 0},
    };
    for (const auto& [fromBits, toBits, in, expected] : cases) {
        CSampleConverter converter;
        converter.SetInput(48000, WidthOf(fromBits), 1, fromBits == f);
        converter.SetOutputBits(WidthOf(toBits), toBits == f);
        // Starts at zero because a narrow result fills just the low bytes, while the whole word is
        // compared below.
        uint32_t out = 0;
        EXPECT_EQ(converter.Convert(AsBytes(std::span(&in, 1)).first(WidthOf(fromBits) / 8),
                                    reinterpret_cast<uint8_t*>(&out)),
                  WidthOf(toBits) / 8);
        EXPECT_EQ(out, expected) << fromBits << " to " << toBits << ": " << in;
    }
}

// No input format is set, and the result shows the default to be 16-bit stereo: three samples are
// one and a half frames. The returned size counts the half frame, 6 bytes times 32/16 = 12, yet
// the third float keeps its 9.0. The size is therefore no proof that all of that space was
// written.
TEST(SampleConverter, CountsAPartialFrameButDoesNotConvertIt) {
    CSampleConverter converter;
    converter.SetOutputBits(32, true);
    Signal out(3, 9.0f);
    EXPECT_EQ(converter.Convert(AsBytes(std::array<int16_t, 3>{16384, -16384, 1}),
                                AsWritableBytes(out).data()),
              12u);
    EXPECT_THAT(out, ElementsAre(0.5f, -0.5f, 9.0f));
}

// Equal rates on both sides leave the channel mix as the thing under test. The 9.0 filling tells a
// channel that was set to 0 from one that was never written.
Signal ConvertFrame(const Signal& frame, uint32_t outChannels) {
    FormatConverter converter;
    converter.SetInputFormat(FloatFormat(kRate, frame.size()));
    converter.SetOutputFormat(FloatFormat(kRate, outChannels));
    Signal out(outChannels, 9.0f);
    converter.Process(AsBytes(frame), AsWritableBytes(out));
    return out;
}

TEST(FormatConverter, MixesBetweenChannelLayouts) {
    // The values differ so that each source channel leaves its own trace in a sum. For three
    // channels to stereo, the left side is 0.01 + 0.707 * 0.03 = 0.03121.
    constexpr float a = 0.01f, b = 0.02f, c = 0.03f, d = 0.05f, e = 0.07f, f = 0.11f, g = 0.13f,
                    h = 0.17f;
    constexpr float k = 0.707f;
    const std::pair<Signal, Signal> cases[] = {
        {{a}, {a, a}},
        {{a}, {a, a, 0, 0}},
        {{a}, {0, 0, a, 0, 0, 0}},
        {{a, b}, {a, b, 0}},
        {{a, b, c, d}, {a, b, 0, 0, c, d, 0}},
        {{a, b, c, d}, {a, b, c, d, 0}},
        {{1, 1}, {1}},
        {{a, b, c}, {a + k * c, b + k * c}},
        {{a, b, c, d}, {k * (a + b) + (c + d) / 2}},
        {{a, b, c, d}, {a + k * c, b + k * d, 0}},
        {{a, b, c, d, e}, {a + k * c, b + k * c, d, e}},
        {{a, b, c, d, e, f, g}, {a, b, c, d, e + k * k * g, f + k * k * g}},
        {{a, b, c, d, e, f, g, h}, {c + k * (a + b + d) + (e + f) / 2 + 0.354f * (g + h)}},
        {{a, b, c, d, e, f, g, h}, {a + k * (c + e) + (d + g) / 2, b + k * (c + f) + (d + h) / 2}},
        {{a, b, c, d, e, f, g, h}, {a + k * c + d / 2, b + k * c + d / 2, e + k * g, f + k * h}},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_THAT(ConvertFrame(in, out.size()), Pointwise(FloatNear(1e-6f), out)) << in.size();
    }
}

// 4410 frames at 44100 Hz are exactly 4800 at 48000 Hz. The first block comes out 32 frames short
// while the rate stage fills; after that each block must give its full 4800, so nothing is lost or
// repeated at block edges.
TEST(FormatConverter, FramesFlowEvenlyThroughTheRateStage) {
    FormatConverter converter;
    converter.SetInputFormat(PcmFormat(44100, 2, 16));
    converter.SetOutputFormat(PcmFormat(48000, 2, 16));
    std::vector<uint8_t> in(4410 * 4), out(6000 * 4);
    EXPECT_EQ(converter.Process(in, out) / 4, 4768u);
    for (int block = 0; block < 20; ++block) EXPECT_EQ(converter.Process(in, out) / 4, 4800u);
}

// The fold is 0.707 * (left + right), limited to 1: the pairs give 1.414 cut to 1.0, then 0, then
// 0.1414. The channel buffers serve as input and output, so CopyToChannels overwrites the signals
// that Convert has read.
TEST(PreviewConverter, FoldsToMonoAndSpreadsItAgain) {
    CPreviewConverter preview(FloatFormat(kRate, 2));
    Signal left{1.0f, 0.5f, 0.2f}, right{1.0f, -0.5f, 0.0f};
    const std::vector<float*> channels{left.data(), right.data()};
    preview.Convert(3, channels);
    preview.CopyToChannels(3, channels);
    EXPECT_THAT(left, ElementsAre(1.0f, 0.0f, 0.707f * 0.2f));
    EXPECT_EQ(left, right);
}

// Runs a whole sound through a new resampler in blocks of blockFrames, which must not be 0 or the
// loop would never advance. Nothing is flushed at the end, so the result holds just what the
// Process calls returned.
Sound Resample(const Sound& sound, uint32_t outputRate, uint32_t bits, std::size_t blockFrames) {
    const host::Clip in = ToClip(sound, bits);
    AudioFormat format = in.Format();
    CPolyphaseResampler resampler;
    resampler.SetInputFormat(format.nChannels, sound.rate, format.wBitsPerSample,
                             bits == kFloatSamples);
    resampler.SetOutputFormat(format.nChannels, outputRate, format.wBitsPerSample,
                              bits == kFloatSamples);
    EXPECT_TRUE(resampler.Init());
    // Changed after the resampler is configured, because from here on the format describes the
    // output clip.
    format.nSamplesPerSec = outputRate;

    host::Clip out;
    for (ByteSpan rest = in.Bytes(); !rest.empty();) {
        const ByteSpan block = rest.first(std::min(rest.size(), blockFrames * format.nBlockAlign));
        // The buffer is sized by the bound before the call, and just the part that Process reports
        // as filled is kept.
        std::vector<uint8_t> room(resampler.OutputSizeBound(block.size()));
        out.Write(format, std::span(room).first(resampler.Process(block, room)));
        rest = rest.subspan(block.size());
    }
    return ToSound(out);
}

/// Tap k of a Kaiser-windowed low-pass whose cut-off is `band` of half the rate.
double KaiserTap(int k, int length, double band, double beta) {
    // With an even length the centre falls between two taps, so t is never 0 and the division
    // below is defined. An odd length would give 0/0 at the middle tap; the callers use 22, 24 and
    // 46.
    const double centre = (length - 1) / 2.0;
    const double t = k - centre;
    const double window = std::cyl_bessel_i(0, beta * std::sqrt(1 - t * t / (centre * centre)));
    return std::sin(std::numbers::pi * band * t) / (std::numbers::pi * t) * window /
           std::cyl_bessel_i(0, beta);
}

/// At steep ratios the short anti-alias and anti-imaging filters fall below unity gain.
double PassbandGainDb(uint32_t from, uint32_t to) {
    const bool hasPreFilter = from == 44100 && to < from;
    if (!hasPreFilter && to < from) return 0.0;
    const int length = hasPreFilter ? 24 : 46;
    // 44100 to 2000 gives a ratio of 22.05, rounded up to 23, so the cut-off is 1/23. No tap can
    // exceed 1/23, and the window shrinks most of the 24 taps well below that, which leaves their
    // sum short of 1.
    const double band = hasPreFilter ? 1 / std::ceil(1.0 * from / to) : 1.0 * from / to;
    double gain = 0.0;
    // The sum of the taps is the gain at 0 Hz, which stands for the low test tones as well.
    for (int k = 0; k < length; ++k) gain += KaiserTap(k, length, band, 3.44926);
    return 20 * std::log10(gain);
}

constexpr std::pair<uint32_t, uint32_t> kRatePairs[] = {
    {44100, 48000}, {48000, 44100}, {48000, 2000}, {8000, 48000},
    {44100, 32000}, {2000, 44100},  {44100, 2000}};

TEST(PolyphaseResampler, KeepsATonesPitchAndLevelAtEveryWidthAndBlockSize) {
    for (const auto& [from, to] : kRatePairs) {
        // Both tones lie far below 1000 Hz, half of the lowest rate in the table, so they pass in
        // each direction. Different tones per channel would reveal swapped or mixed channels.
        const Sound tones =
            Stereo(Sine(100, 0.5, from / 4, from), Sine(150, 0.25, from / 4, from), from);
        for (const uint32_t bits : {kFloatSamples, 8u, 16u, 24u, 32u}) {
            SCOPED_TRACE(testing::Message() << from << " to " << to << ", " << bits << " bits");
            const Sound out = Resample(tones, to, bits, 5000);
            EXPECT_NEAR(out.Frames(), to / 4, 2.0 * to / from + 1);
            const double gainDb = PassbandGainDb(from, to);
            // 0.5 is -6.02 dB and 0.25 is -12.04 dB, before the filter's own loss is added.
            EXPECT_NEAR(ToneLevelDb(out[0], 100, to), -6.02 + gainDb, 0.2);
            EXPECT_NEAR(ToneLevelDb(out[1], 150, to), -12.04 + gainDb, 0.2);
            // Feeding one frame at a time must give identical samples, not just similar ones, so
            // filter history and phase have to carry over between calls exactly.
            EXPECT_TRUE(Resample(tones, to, bits, 1) == out);
        }
    }
}

TEST(PolyphaseResampler, StartsAStreamAfterARestartAsAfterInit) {
    // The 777 frames leave the first stream in mid-cycle: 44100 to 48000 repeats after 147 input
    // frames, and 777 is five cycles and 42 frames. Restart has to drop both the history and that
    // position.
    const Signal first = WhiteNoise(0.2, 777), second = WhiteNoise(0.2, 1000, 2);
    for (const auto& [from, to] : kRatePairs) {
        CPolyphaseResampler fresh, cleared;
        fresh.InitFloat(1, from, to);
        cleared.InitFloat(1, from, to);
        SampleQueue expected, discarded, got;
        fresh.Process(second, expected);
        cleared.Process(first, discarded);
        cleared.Restart();
        cleared.Process(second, got);
        EXPECT_TRUE(std::ranges::equal(got.View(), expected.View())) << from << " to " << to;
    }
}

TEST(PolyphaseResampler, EqualsTheKaiserFilterOnTheZeroStuffedSignal) {
    // From 48000 to 32000: up by 2, a 22-tap filter, down by 3.
    const Signal in = WhiteNoise(0.2, 300);
    const Sound out = Resample(Mono(in), 32000, kFloatSamples, 64);
    ASSERT_EQ(out.Frames(), 200u);
    for (int j = 0; j < 200; ++j) {
        double sum = 0.0;
        // Output j sits at position 3j of the doubled signal, where just the even positions hold
        // input. For j = 1 that leaves taps 1 and 3, which meet in[1] and in[0]. The bound k <= 3
        // * j stops at the start of the signal, and the factor 2 makes up for the stuffed zeros.
        for (int k = 3 * j % 2; k < 22 && k <= 3 * j; k += 2) {
            sum += 2 * KaiserTap(k, 22, 1.0 / 3, 5.65326) * in[(3 * j - k) / 2];
        }
        ASSERT_NEAR(out[0][j], sum, 1e-6);
    }
}

TEST(PolyphaseResampler, ReportsHowLateAPulseComesOut) {
    const std::pair<uint32_t, uint32_t> pairs[] = {{8000, 32000},  {32000, 8000}, {22050, 44100},
                                                   {44100, 48000}, {44100, 2000}, {2000, 44100}};
    for (const auto& [from, to] : pairs) {
        // A Gaussian whose spectrum lies well inside both bands; its centre is its centroid.
        const double centreSeconds = 0.05;
        const double widthSeconds = 0.004;
        Signal pulse(Seconds(0.1, from));
        // The pulse ends 12.5 widths from its centre on either side, so cutting it off does not
        // shift the centroid.
        for (std::size_t i = 0; i < pulse.size(); ++i) {
            const double t = (static_cast<double>(i) / from - centreSeconds) / widthSeconds;
            pulse[i] = static_cast<float>(0.5 * std::exp(-t * t / 2));
        }
        CPolyphaseResampler resampler;
        // Before initialisation there is no filter and the delay reads 0.
        EXPECT_EQ(resampler.Delay(), 0.0);
        resampler.InitFloat(1, from, to);
        const Signal out = Resample(Mono(pulse, from), to, kFloatSamples, 333)[0];
        double weighted = 0.0;
        double sum = 0.0;
        for (std::size_t j = 0; j < out.size(); ++j) {
            weighted += static_cast<double>(j) * out[j];
            sum += out[j];
        }
        // Delay is counted in output frames: at 48000 Hz the centre belongs at 2400 plus the
        // delay. Dividing by the sum cancels the filter's gain, so pairs that lose level can be
        // checked too.
        EXPECT_NEAR(weighted / sum, centreSeconds * to + resampler.Delay(), 1e-3)
            << from << " to " << to;
    }
}

TEST(PolyphaseResampler, EightBitSilenceDoesNotClickAndZeroRatesAreRefused) {
    // Silence in 8 bits is the byte 128, so filter history that started from zero bytes would open
    // with a full-scale jump. Three steps of 1/128 are allowed for rounding.
    for (const auto& [from, to] : {std::pair{44100u, 48000u}, {44100u, 32000u}, {32000u, 44100u}}) {
        EXPECT_LE(Peak(Resample(Mono(Signal(200), from), to, 8, 50)[0]), 3.0 / 128)
            << from << " to " << to;
    }
    CPolyphaseResampler resampler;
    EXPECT_FALSE(resampler.InitFloat(2, 0, 48000));
    resampler.InitFloat(2, 44100, 48000);
    // The bound is in bytes and need not be a whole number of frames: 1197 is not a multiple of
    // the 8 bytes of a stereo float frame.
    EXPECT_EQ(resampler.OutputSizeBound(1000), 1197u);
}

}  // namespace
}  // namespace sonavex::test
