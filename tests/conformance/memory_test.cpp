// No effect takes a format at which it would hold more than the memory limit: in its own state, in
// the work of a block, or in a block that it asks the host for.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/format_check.h"
#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

constexpr double kMostMegabytes = static_cast<double>(kMostBytesPerFormat) / (1 << 20);
/// What the guard at the door makes ready for a block without a stated size.
constexpr double kGuardCopyMegabytes = 4.0;
constexpr uint16_t kMostFloatChannels = UINT16_MAX / sizeof(float);

double HeapMegabytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20);
}

/// One block of silence in float planes, as long as the effect prefers up to `mostFrames`.
HRESULT ProcessABlock(IEffectInstance& effect, const BufferInfo& info, std::size_t channels,
                      std::size_t mostFrames) {
    const std::size_t frameBytes = channels * sizeof(float);
    const std::size_t frames = std::clamp<std::size_t>(info.inBytes / frameBytes, 1, mostFrames);
    const std::size_t room = std::max<std::size_t>(info.outBytes / frameBytes, frames);
    std::vector<float> in(frames * channels), out(room * channels);
    std::vector<uint8_t*> inPlanes, outPlanes;
    for (std::size_t c = 0; c < channels; ++c) {
        inPlanes.push_back(reinterpret_cast<uint8_t*>(&in[c * frames]));
        outPlanes.push_back(reinterpret_cast<uint8_t*>(&out[c * room]));
    }
    auto outBytes = static_cast<int32_t>(room * frameBytes);
    return effect.ProcessPlanar(inPlanes.data(), static_cast<uint32_t>(frames * frameBytes),
                                outPlanes.data(), &outBytes);
}

TEST(EveryId, RefusesAFormatThatWouldTakeMoreThanTheMemoryLimit) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
    };
    const Case cases[] = {
        {1'000'000'000, 1},           {UINT32_MAX, 1}, {8'192'000, 8}, {768'000, 8},
        {48'000, kMostFloatChannels},
    };
    for (DSP_ID id = 0; id <= 53; ++id) {
        if (id == 44) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE("id " + std::to_string(id) + " at " + std::to_string(c.rate) + " Hz, " +
                         std::to_string(c.channels) + " channels");
            const double before = HeapMegabytes();
            auto effect = TheLibrary().CreateEffect(id);
            const AudioFormat format = FloatFormat(c.rate, c.channels);
            if (Failed(effect->SetInputType(&format))) continue;
            BufferInfo info{};
            ASSERT_EQ(effect->GetBufferInfo(&info), S_OK);
            EXPECT_LE(info.inBytes, kMostBytesPerFormat);
            EXPECT_LE(info.outBytes, kMostBytesPerFormat);
            // The guard's copy is made ready for one input block, beside the effect's own.
            const double guardCopy = std::max(info.inBytes / double(1 << 20), kGuardCopyMegabytes);
            EXPECT_LE(HeapMegabytes() - before, kMostMegabytes + guardCopy);
            ProcessABlock(*effect, info, c.channels, c.channels > 8 ? 64 : 4096);
            EXPECT_LE(HeapMegabytes() - before, kMostMegabytes + guardCopy);
        }
    }
}

}  // namespace
}  // namespace sonavex::test
