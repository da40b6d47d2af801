/*
 * Checks the plain gain in decibels, its clipping at full scale and the calls it refuses, among
 * them Reset.
 */
#include "sonavex/params/volume_boost.h"

#include <gmock/gmock.h>

#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using params::volume_boost::kBoost;

TEST(VolumeBoost, RaisesTheLevelAndClipsAtFullScale) {
    const Sound out =
        Apply("volume-boost", Stereo(Sine(440, 0.1, kRate), Sine(440, 0.5, kRate)), {"boost=12"});
    // An amplitude of 0.1 is -20 dB, and 12 more give -8. The second channel would reach 0.5 *
    // 3.98 = 1.99 and is clipped.
    EXPECT_NEAR(ToneLevelDb(out[0], 440), -8.0, 0.001);
    EXPECT_EQ(Peak(out[1]), 1.0);
}

TEST(VolumeBoost, TakesTenChannelsAndValuesOutsideItsRange) {
    auto effect = Open(DSP_ID_VOLUME_BOOST, FloatFormat(kRate, 10));
    effect.Set<int32_t>(kBoost, -6);
    EXPECT_EQ(effect.Get<int32_t>(kBoost), -6);
    const Sound block{kRate, std::vector(10, Signal{1.0f, 0.0f})};
    EXPECT_NEAR(Stream(effect, block)[9][0], 0.501187, 1e-6);
    effect.Set<int32_t>(kBoost, 30000);
    // 10^(30000 / 20) overflows even a double, and infinity times zero would be NAN, so the silent
    // sample must be seen to stay 0.
    EXPECT_THAT(Stream(effect, block)[9], testing::ElementsAre(1.0f, 0.0f));
}

TEST(VolumeBoost, RefusesIntegersTooLittleRoomAndWhatItDoesNotOffer) {
    const auto effect = TheLibrary().CreateEffect(DSP_ID_VOLUME_BOOST);
    const Sound block = Mono(Signal(4));
    EXPECT_EQ(TryFormat(*effect, PcmFormat(kRate, 1, 16)), E_INVALIDARG);
    // Starting from a filled format shows that the call really writes an empty one, and that the
    // refused format was not kept.
    AudioFormat format = FloatFormat(1, 1);
    EXPECT_EQ(effect->GetInputType(&format), S_OK);
    EXPECT_EQ(format, AudioFormat{});
    EXPECT_EQ(ProcessOnce(*effect, block, 4).result, E_FAIL);

    ASSERT_EQ(TryFormat(*effect, FloatFormat(kRate, 1)), S_OK);
    EXPECT_EQ(ProcessOnce(*effect, block, 3).result, E_INVALIDARG);
    EXPECT_EQ(TrySet<int32_t>(*effect, 1, 0), E_INVALIDARG);
    EXPECT_EQ(effect->Reset(), E_NOTIMPL);
}

}  // namespace
}  // namespace sonavex::test
