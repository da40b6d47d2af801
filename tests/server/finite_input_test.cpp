// The guard's input stage on its own: which formats it scans, and that a prepared copy costs a
// block no allocation.

#include "server/finite_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/allocations.h"

namespace sonavex::test {
namespace {

constexpr std::size_t kFrames = 4800;
constexpr std::size_t kChannels = 2;

/// Interleaved float stereo with one NaN.
std::vector<float> BlockWithANan() {
    std::vector<float> block(kFrames * kChannels, 0.25f);
    // Index 2001, which is frame 1000 of the second channel.
    block[kChannels * 1000 + 1] = NAN;
    return block;
}

/// How many non-finite samples the effect was handed in one interleaved block.
std::size_t BadSamplesHandedOn(FiniteInput& input, const std::vector<float>& block) {
    std::size_t bad = 0;
    // The callback counts what the guard passes on, which may be a cleaned copy and need not be
    // the caller's block.
    input.Interleaved(reinterpret_cast<const uint8_t*>(block.data()),
                      static_cast<int32_t>(block.size() * sizeof(float)), [&](const uint8_t* seen) {
                          const auto* samples = reinterpret_cast<const float*>(seen);
                          for (std::size_t i = 0; i < block.size(); ++i)
                              bad += std::isfinite(samples[i]) ? 0 : 1;
                          return S_OK;
                      });
    return bad;
}

TEST(FiniteInput, FollowsTheFormatThatTheEffectHolds) {
    const AudioFormat stereo = FloatFormat(48000, kChannels);
    AudioFormat withoutAlign = stereo;
    withoutAlign.nBlockAlign = 0;
    AudioFormat withoutChannels = stereo;
    withoutChannels.nChannels = 0;
    struct Case {
        const char* name;
        AudioFormat format;
        HRESULT answer;
        bool keepsFormat;
        // 0 means the NaN was replaced; 1 means the block went through unscanned.
        std::size_t handedOn;
    };
    // The same float bytes are sent in every case. Under the 16-bit format they are not scanned as
    // floats, so the NaN survives. A refusal matters only through what the effect still holds: the
    // earlier float format keeps the scan on, no format turns it off.
    const Case cases[] = {
        {"float, taken", stereo, S_OK, true, 0},
        {"float without a block align, repaired and taken", withoutAlign, S_OK, true, 0},
        {"16-bit, taken", PcmFormat(48000, kChannels, 16), S_OK, true, 1},
        {"refused, the float format before kept", withoutChannels, E_FAIL, true, 0},
        {"refused, the effect left without a format", withoutChannels, E_INVALIDARG, false, 1},
    };
    const std::vector<float> block = BlockWithANan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteInput input;
        // Starting from an accepted float format shows whether the second call replaces, keeps or
        // drops it.
        input.Follow(stereo, S_OK, true);
        input.Follow(c.format, c.answer, c.keepsFormat);
        EXPECT_EQ(BadSamplesHandedOn(input, block), c.handedOn);
    }
}

TEST(FiniteInput, CleansAPreparedBlockWithoutAllocating) {
    FiniteInput input;
    input.Follow(FloatFormat(48000, kChannels), S_OK, true);
    // Reserves 4800 * 2 * 4 = 38400 bytes. This has to come before the counter below starts, as do
    // the test's own vectors.
    input.Prepare(kFrames * kChannels * sizeof(float));
    const std::vector<float> block = BlockWithANan();
    std::vector<float> left(kFrames, 0.25f), right(kFrames, 0.25f);
    right[1000] = INFINITY;
    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(left.data()),
                               reinterpret_cast<uint8_t*>(right.data())};

    const AllocationCounter allocations;
    EXPECT_EQ(BadSamplesHandedOn(input, block), 0u);
    // Neither a sample nor a cleaned value, so a callback that never ran would fail the check for
    // 0.
    float seen = -1;
    // The size is the total over both planes, 38400 bytes, not the 19200 of one plane.
    input.Planar(planes, kFrames * kChannels * sizeof(float), [&](uint8_t* const* clean) {
        seen = reinterpret_cast<const float*>(clean[1])[1000];
        return S_OK;
    });
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(seen, 0.0f);
    EXPECT_EQ(right[1000], INFINITY);  // the host's block is only read
}

}  // namespace
}  // namespace sonavex::test
