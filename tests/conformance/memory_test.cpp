// No effect takes a format at which it would hold more than the memory limit: in its own state, in
// the work of a block, or in a block that it asks the host for. Where a block is known in advance,
// processing it allocates nothing: a bad sample, a new route or the end of a stream.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/format_check.h"
#include "sonavex/params/pitch_shift.h"
#include "sonavex/params/voice_changer.h"
#include "tests/support/allocations.h"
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

/// Float planes made ready before the calls that are counted: the test's own buffers allocate
/// nothing while it streams.
class ReadyPlanes {
public:
    ReadyPlanes(std::size_t channels, std::size_t frames, std::size_t roomFrames)
        : m_channels(channels), m_frames(frames), m_room(roomFrames) {
        m_in.assign(channels, Signal(frames));
        m_out.assign(channels, Signal(roomFrames));
        for (std::size_t c = 0; c < channels; ++c) {
            m_inPlanes.push_back(reinterpret_cast<uint8_t*>(m_in[c].data()));
            m_outPlanes.push_back(reinterpret_cast<uint8_t*>(m_out[c].data()));
        }
    }

    /// The block-th block of a tone.
    void Fill(std::size_t block) {
        for (Signal& plane : m_in) {
            for (std::size_t i = 0; i < m_frames; ++i) {
                const double t = static_cast<double>(block * m_frames + i) / kRate;
                plane[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 150 * t));
            }
        }
    }
    void Spoil() {
        for (Signal& plane : m_in) plane[m_frames / 2] = NAN;
    }

    /// A block of the frames made ready, or an empty one; returns the frames given back.
    std::size_t Process(IEffectInstance& effect, bool empty = false) {
        auto outBytes = static_cast<int32_t>(m_room * FrameBytes());
        const auto inBytes = static_cast<uint32_t>(empty ? 0 : m_frames * FrameBytes());
        EXPECT_EQ(effect.ProcessPlanar(m_inPlanes.data(), inBytes, m_outPlanes.data(), &outBytes),
                  S_OK);
        return static_cast<std::size_t>(outBytes) / FrameBytes();
    }

private:
    std::size_t FrameBytes() const { return m_channels * sizeof(float); }

    std::size_t m_channels, m_frames, m_room;
    std::vector<Signal> m_in, m_out;
    std::vector<uint8_t*> m_inPlanes, m_outPlanes;
};

constexpr std::size_t kChannels = 2;

// The guard makes its clean copy ready when the format is set and when the host asks for the
// sizes, which the pitch shifter raises to the longest block it has shifted.
TEST(Guard, CleansABlockWithABadSampleWithoutAllocating) {
    const struct {
        const char* what;
        DSP_ID id;
        std::size_t frames;
        bool asksForSizes;
    } cases[] = {
        {"a second, the sizes never asked for", DSP_ID_DELAY, Seconds(1.0), false},
        {"two seconds, the sizes asked for after a first such block", DSP_ID_PITCH_SHIFT,
         Seconds(2.0), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto effect = TheLibrary().CreateEffect(test.id);
        const AudioFormat format = FloatFormat(kRate, kChannels);
        ASSERT_EQ(effect->SetInputType(&format), S_OK);
        if (test.id == DSP_ID_PITCH_SHIFT) {
            const int32_t step = 3;
            ASSERT_EQ(effect->SetParam(params::pitch_shift::kStep, &step), S_OK);
        }
        ReadyPlanes planes(kChannels, test.frames, 2 * test.frames);
        for (std::size_t block = 0; block < 2; ++block) {  // sizes the effect's own buffers
            planes.Fill(block);
            planes.Process(*effect);
        }
        if (test.asksForSizes) {
            BufferInfo info{};
            ASSERT_EQ(effect->GetBufferInfo(&info), S_OK);
        }
        planes.Fill(2);
        planes.Spoil();
        const AllocationCounter allocations;
        planes.Process(*effect);
        EXPECT_EQ(allocations.Count(), 0);
    }
}

/// Streams blocks of a tone, and returns the frames given back.
std::size_t StreamBlocks(IEffectInstance& effect, ReadyPlanes& planes, std::size_t blocks) {
    std::size_t given = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        planes.Fill(block);
        given += planes.Process(effect);
    }
    return given;
}

TEST(VoiceChanger, TakesANewRouteAndEndsTheStreamWithoutAllocating) {
    using namespace params::voice_changer;
    auto effect = Open(DSP_ID_VOICE_CHANGER, FloatFormat(kRate, kChannels));
    BufferInfo info{};
    ASSERT_EQ(effect.Effect().GetBufferInfo(&info), S_OK);
    const std::size_t frames = info.inBytes / (kChannels * sizeof(float));
    ReadyPlanes planes(kChannels, frames, info.outBytes / (kChannels * sizeof(float)));
    effect.Set<int32_t>(kSemitoneStep, 3);
    const struct {
        const char* what;
        uint32_t index;
        bool on;
    } routes[] = {
        {"fine pitch alone, in stereo", kFinePitchEnable, true},
        {"fine pitch alone, in mono", kMono, true},
        {"fine pitch and robot, in mono", kRobotEnable, true},
        {"fine pitch alone, in stereo again", kMono, false},
        {"every stage, in stereo", kSemitoneShiftEnable, true},
    };
    std::size_t given = 0;
    std::size_t taken = 0;
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        effect.Set<bool>(route.index, route.on);
        const AllocationCounter allocations;
        given += StreamBlocks(effect.Effect(), planes, 20);
        taken += 20 * frames;
        EXPECT_EQ(allocations.Count(), 0);
    }
    effect.Set<bool>(kIsLastProcess, true);
    const AllocationCounter allocations;
    for (int calls = 0; calls < 100 && given < taken; ++calls)
        given += planes.Process(effect.Effect(), true);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(given, taken);
}

TEST(PitchShift, EndsTheStreamWithoutAllocating) {
    for (const std::size_t frames : {64u, 1001u, 4096u}) {
        SCOPED_TRACE(frames);
        const std::size_t blocks = Seconds(0.5) / frames + 1;
        auto effect = Open(DSP_ID_PITCH_SHIFT, FloatFormat(kRate, kChannels));
        effect.Set<int32_t>(params::pitch_shift::kStep, 6);
        BufferInfo info{};
        ASSERT_EQ(effect.Effect().GetBufferInfo(&info), S_OK);
        // With small blocks the end comes over several calls.
        const std::size_t room = std::max(info.outBytes / (kChannels * sizeof(float)), 2 * frames);
        ReadyPlanes planes(kChannels, frames, room);
        std::size_t given = StreamBlocks(effect.Effect(), planes, blocks);
        const AllocationCounter allocations;
        for (int calls = 0; calls < 1000 && given < blocks * frames; ++calls)
            given += planes.Process(effect.Effect(), true);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(given, blocks * frames);
    }
}

}  // namespace
}  // namespace sonavex::test
