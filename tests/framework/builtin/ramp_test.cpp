/*
 * Checks the effects that change gain, pan, direction or speed over time against outputs worked
 * out by hand or by formula. Most tests set a start, an end and a length, stream blocks through
 * the effect and compare samples. The length counts bytes, so the number of frames it covers
 * depends on the format. The speed ramp is driven directly as an engine, which has to be drained
 * with empty input after the end of the stream.
 */
#include "sonavex/params/ramp.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "framework/builtin/speed_ramp.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::ramp;
using testing::ElementsAre;

// Brings the first channel back to 16-bit steps, so that expectations can be written as whole
// sample values.
Signal Steps(const Sound& sound) {
    return Scaled(sound[0], 32768);
}

TEST(Ramps, TheFadeFinishesItsBlockWhereTheGainRampStops) {
    const Sound block = Mono(Signal(6, 1000.0f / 32768));
    for (const DSP_ID id : {DSP_ID_FADE, DSP_ID_GAIN_RAMP}) {
        auto effect = Open(id, PcmFormat(kRate, 1, 16));
        effect.Set<uint32_t>(kStart, 100);
        // Eight bytes are four 16-bit mono frames, so the gain falls by a quarter per frame: 1000,
        // 750, 500, 250.
        effect.Set<uint64_t>(kLength, 8);
        Signal expected{1000, 750, 500, 250};
        // The fade fills the rest of the six-frame block with zeros, while the gain ramp returns
        // four frames.
        if (id == DSP_ID_FADE) expected.resize(6);
        EXPECT_EQ(Steps(Stream(effect, block)), expected);
        // A finished ramp yields nothing more until Reset starts it again from its first gain.
        EXPECT_EQ(Stream(effect, block).Frames(), 0u);
        effect.Reset();
        EXPECT_EQ(Steps(Stream(effect, block)), expected);
    }
}

TEST(Ramps, FollowAStraightLineAcrossBlocksAtEveryWidth) {
    const Signal tone = Sine(300, 0.8, 1000);
    Signal expected = tone;
    for (std::size_t i = 0; i < tone.size(); ++i)
        expected[i] *= 0.2f + 0.7f * static_cast<float>(i) / 1000;
    for (const char* effect : {"fade", "gain-ramp"}) {
        for (const uint32_t bits : {8u, 16u, 32u, kFloatSamples}) {
            // Blocks of 77 frames do not divide the 1000 evenly, so a ramp that restarted or
            // rounded at block borders would leave the line. At frame 500 the gain is 0.2 + 0.35 =
            // 0.55.
            const Sound out =
                RunRecipe(effect, Stereo(tone, tone),
                          {.settings = {"start=20", "end=90"}, .blockFrames = 77}, bits)
                    .sound;
            // One 8-bit step is 1/128, about 0.008, hence the wider tolerance there.
            EXPECT_LT(MaxDifference(out[1], expected), bits == 8 ? 0.012 : 1e-4) << effect << bits;
        }
    }
}

TEST(Ramps, IntegerProductsSaturate) {
    auto effect = Open(DSP_ID_GAIN_RAMP, PcmFormat(kRate, 1, 16));
    effect.Set<uint32_t>(kStart, 200);
    effect.Set<uint32_t>(kEnd, 200);
    effect.Set<uint64_t>(kLength, 100);
    // A gain of 2 turns 0.7 into 1.4, which must stop at the largest 16-bit value instead of
    // wrapping round to the other sign.
    EXPECT_THAT(Steps(Stream(effect, Mono({-0.7f, 0.7f}))), ElementsAre(-32768, 32767));
}

TEST(Ramps, RefuseAnEndBeyondTheirRangeAndRampAsBefore) {
    const Sound noise = Stereo(WhiteNoise(0.3, 4800, 1), WhiteNoise(0.3, 4800, 2));
    // Stores a float, unsigned or signed value in a zeroed slot by its bytes, so that one table
    // can hold the cases of effects with different parameter types.
    const auto bits = [](auto value) {
        ParamSlot slot{};
        std::memcpy(&slot, &value, sizeof value);
        return slot;
    };
    const struct {
        DSP_ID id;
        ParamSlot start, end;
    } cases[] = {
        {DSP_ID_PAN_RAMP, bits(-0.5f), bits(21.0f)},
        {DSP_ID_PAN_RAMP, bits(-0.5f), bits(1e30f)},
        {DSP_ID_PAN_RAMP, bits(-0.5f), bits(-2.0f)},
        {DSP_ID_GAIN_RAMP, bits(50u), bits(4294967295u)},
        {DSP_ID_GAIN_RAMP, bits(50u), bits(2147483648u)},
        {DSP_ID_FADE, bits(50), bits(-1)},
        {DSP_ID_FADE, bits(50), bits(2147483647)},
    };
    for (const auto& [id, start, end] : cases) {
        auto effect = Open(id, FloatFormat(kRate, 2), host::Layout::kInterleaved);
        effect.Set<ParamSlot>(kStart, start);
        // A stereo float frame takes 8 bytes, so the ramp spans the 4800 frames of the noise.
        effect.Set<uint64_t>(kLength, 4800 * 8);
        const auto before = effect.Get<ParamSlot>(kEnd);
        EXPECT_EQ(effect.Effect().SetParam(kEnd, &end), E_INVALIDARG) << id;
        EXPECT_EQ(effect.Get<ParamSlot>(kEnd).As<uint32_t>(), before.As<uint32_t>()) << id;
        // The refused end must not reach the sound either: the ramp runs to the end it had before,
        // and neither channel may come out louder than it went in.
        const Sound out = Stream(effect, noise);
        for (const std::size_t c : {0, 1}) EXPECT_LE(Peak(out[c]), Peak(noise[c])) << id;
    }
}

TEST(Ramps, ThePanTurnsDownTheFarSideOfStereoOnly) {
    const Sound out =
        Apply("pan-ramp", Stereo(Signal(4, 1.0f), Signal(4, 1.0f)), {"start=-1", "end=1"});
    // The pan takes the positions -1, -0.5, 0 and 0.5. The left gain is min(1, 1 - pan) and the
    // right gain min(1, 1 + pan), so the nearer side keeps its full level.
    EXPECT_THAT(out[0], ElementsAre(1, 1, 1, 0.5));
    EXPECT_THAT(out[1], ElementsAre(0, 0.5, 1, 1));
    const auto effect = TheLibrary().CreateEffect(DSP_ID_PAN_RAMP);
    EXPECT_EQ(TryFormat(*effect, FloatFormat(kRate, 5)), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(TryFormat(*effect, PcmFormat(kRate, 2, 24)), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(Reverse, TurnsAFileRoundFrameByFrame) {
    // Passing through a 24-bit clip first rounds the noise to values the effect can return
    // exactly, which permits the comparison with ==.
    const Sound sound =
        ToSound(ToClip(Stereo(WhiteNoise(0.2, 5001, 1), WhiteNoise(0.2, 5001, 2)), 24));
    Sound out = RunRecipe("reverse", sound, {}, 24).sound;
    for (Signal& channel : out.channels) std::ranges::reverse(channel);
    EXPECT_TRUE(out == sound);
}

TEST(SpeedRamp, GlidesFromStandstillToTheBlocksSpeedAndBack) {
    const AudioFormat format = PcmFormat(kRate, 1, 16);
    const host::Clip block = ToClip(Mono(Sine(500, 0.5, 9600)), 16);
    CSpeedRamp ramp;
    EXPECT_EQ(ramp.SetInputType(PcmFormat(kRate, 1, 32)), E_INVALIDARG);
    ASSERT_EQ(ramp.SetInputType(format), S_OK);
    host::Clip clip;
    const auto send = [&](ByteSpan in) {
        // The 9600 input frames of 2 bytes become 4800 at double speed, and that is the room
        // offered per call.
        std::vector<uint8_t> room(2 * 4800);  // double speed
        room.resize(ramp.Process(in, room).bytes);
        clip.Write(format, room);
        return room.size();
    };
    // The first block brings no output; what is still held after the third comes out in the loop
    // below, until a call returns 0 bytes.
    EXPECT_EQ(send(block.Bytes()), 0u);
    send(block.Bytes());
    send(block.Bytes());
    ramp.SetEndOfStream(true);
    while (send({}) > 0) {
    }

    const Signal out = ToSound(clip)[0];
    // The first and last blocks are played at an average speed of 1 and so keep their 9600 frames;
    // the middle one at speed 2 takes 4800.
    ASSERT_EQ(out.size(), 9600u + 4800 + 9600);
    const auto pitchAround = [&](std::size_t frame) {
        return DominantFrequency(Slice(out, frame - 500, 1000), 100, 2000);
    };
    // Frame 4800 is halfway up the glide, where the speed is 1 and the 500 Hz tone has its own
    // pitch. Frame 12000 lies in the middle of the fast block, and 19200 = 14400 + 4800 is halfway
    // down.
    EXPECT_NEAR(pitchAround(4800), 500, 10);
    EXPECT_NEAR(pitchAround(12000), 1000, 1);
    EXPECT_NEAR(pitchAround(19200), 500, 10);
    EXPECT_LT(Peak(Slice(out, out.size() - 10)), 0.01);
}

}  // namespace
}  // namespace sonavex::test
