/*
 * Checks the sample containers and PCM conversions on small inputs whose results can be worked out
 * by hand, or against a plain reference such as the original stream or a sorted copy. The uneven
 * block sizes make data cross the boundaries between calls.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

#include "dsp/frame_fifo.h"
#include "dsp/pcm.h"
#include "dsp/planar_buffer.h"
#include "dsp/recent_frames.h"
#include "dsp/running_median_heap.h"
#include "tests/support/signals.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;

TEST(PlanarBuffer, RawPlanesReproduceTheBlockAtEveryWidth) {
    for (const uint32_t bits : {8, 16, 24, 32}) {
        for (const std::size_t channels : {1, 2, 7}) {
            std::vector<uint8_t> block(21 * channels * bits / 8), back(block.size());
            // The bytes count up from 100 and wrap from 255 to 0, so neighbours differ and a
            // swapped byte or channel shows.
            std::iota(block.begin(), block.end(), uint8_t{100});
            CPlanarBuffer planes;
            planes.DeinterleaveRaw(block.data(), channels, bits, 21);
            planes.Interleave(channels, bits, 21, back.data());
            EXPECT_EQ(back, block) << bits;
        }
    }
}

TEST(PlanarBuffer, ScalesTheEndsOfEachWidthToFloat) {
    const auto convert = [](uint32_t bits, std::vector<uint8_t> frame) {
        CPlanarBuffer planes;
        planes.DeinterleaveToFloat(frame.data(), 2, bits, 1);
        return Signal{planes.Plane(0)[0], planes.Plane(1)[0]};
    };
    // Eight-bit samples are unsigned around 128: 255 gives 127/128, or 0.9921875. The wider ones
    // are signed and little-endian.
    EXPECT_THAT(convert(8, {0, 255}), ElementsAre(-1.0f, 0.9921875f));
    EXPECT_THAT(convert(16, {0, 0x80, 0xFF, 0x7F}), ElementsAre(-1.0f, 32767.0f / 32768));
    EXPECT_THAT(convert(24, {0, 0, 0x80, 0xFF, 0xFF, 0x7F}), ElementsAre(-1.0f, 1.0f - 0x1p-23f));
}

TEST(Pcm, EncodingRoundsSaturatesAndSilencesNan) {
    std::vector<int16_t> out(4);
    // Truncation would turn 100.6 into 100 instead of 101.
    EncodeSamples(SampleType::kInt16, Signal{100.6f / 32768, 2.0f, -2.0f, NAN},
                  AsWritableBytes(out));
    EXPECT_THAT(out, ElementsAre(101, 32767, -32768, 0));
}

TEST(SampleQueue, KeepsOrderThroughUnevenPushesAndPops) {
    const Signal stream = WhiteNoise(1.0, 20000);
    SampleQueue queue;
    Signal out(stream.size());
    std::size_t pushed = 0;
    // Turn 0 moves nothing. Turn 1 pushes 37 samples and asks for 53, so Pop must return a short
    // count, by which popped advances.
    for (std::size_t popped = 0, turn = 0; popped < out.size(); ++turn) {
        const SignalView block = Slice(stream, pushed, turn * 37 % 101);
        queue.Push(block);
        pushed += block.size();
        popped += queue.Pop(
            std::span(out).subspan(popped, std::min(turn * 53 % 97, out.size() - popped)));
    }
    EXPECT_EQ(out, stream);
}

TEST(RecentFrames, GivesTheLatestFramesNewestFirstThroughAnyPushes) {
    // Stereo frames k hold {k, -k}; the buffer keeps the last 5 of 13, pushed in uneven pieces.
    std::vector<float> stream;
    for (int k = 0; k < 13; ++k) stream.insert(stream.end(), {float(k), float(-k)});
    RecentFrames recent(2, 5);
    // The push of 7 frames alone exceeds the capacity of 5.
    for (const std::size_t frames : {3, 1, 7, 2}) {
        recent.Push(std::span(stream).first(2 * frames));
        stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    }
    std::vector<float> out(12, 99.0f);
    // There is room for 6 frames but only 5 are held, so the last pair keeps its 99s.
    EXPECT_EQ(recent.CopyMirrored(0, out), 5u);
    EXPECT_THAT(out, testing::ElementsAre(12, -12, 11, -11, 10, -10, 9, -9, 8, -8, 99, 99));
    // Skipping the newest three, 12, 11 and 10, leaves 9 and 8.
    EXPECT_EQ(recent.CopyMirrored(3, out), 2u);
    EXPECT_THAT(std::span(out).first(4), testing::ElementsAre(9, -9, 8, -8));
    recent.Clear();
    EXPECT_EQ(recent.CopyMirrored(0, out), 0u);
}

TEST(FrameFifo, OffersOnlyCompleteFramesAndPopEmptiesIt) {
    CFrameFifo fifo(4);
    fifo.Push(Signal{1, 2, 3});
    EXPECT_TRUE(fifo.FrontIfFull().empty());
    fifo.Push(Signal{4, 5, 6, 7, 8, 9});
    EXPECT_EQ(fifo.Count(), 2u);
    EXPECT_EQ(fifo.FrontIfFull().back(), 4);
    fifo.PopFront();
    Signal rest(6);
    // Samples 5 to 9 remain, but only 5 to 8 make a complete frame. The odd 9 is not handed out,
    // here or by the next Pop.
    EXPECT_EQ(fifo.Pop(rest), 4u);
    EXPECT_THAT(rest, ElementsAre(5, 6, 7, 8, 0, 0));
    EXPECT_EQ(fifo.Pop(rest), 0u);
}

TEST(RunningMedianHeap, MatchesSortingAtEveryWindowLength) {
    Signal stream = WhiteNoise(4.0, 600);
    for (float& value : stream) value = std::round(value);  // with many ties
    for (const std::size_t window : {1, 2, 3, 4, 17, 64}) {
        RunningMedianHeap median(window);
        for (std::size_t i = 0; i < stream.size(); ++i) {
            median.Insert(stream[i]);
            // The last `window` samples up to i, or fewer at the start: with i = 5 and window = 3,
            // samples 3 to 5.
            Signal held(&stream[i + 1 - std::min(i + 1, window)], &stream[i] + 1);
            std::ranges::sort(held);
            // For an odd count both indices meet in the middle; for 4 values they are 1 and 2.
            // Rounded samples keep the halves exact, so plain equality works.
            ASSERT_EQ(median.Get(), (held[(held.size() - 1) / 2] + held[held.size() / 2]) / 2)
                << window;
        }
    }
}

}  // namespace
}  // namespace sonavex::test
