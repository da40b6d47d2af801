/*
 * Tests the effect base through an engine that merely copies bytes, so a difference between input
 * and output comes from the base or the hosting helpers. The base stands between the caller's
 * sample format and plane layout and those the engine works on. A format must be accepted before
 * parameters or blocks are. The engine takes whatever format reaches it, which means that the
 * refusals seen here are not its own.
 */
#include "framework/fx_inst.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "framework/buffer_sizes.h"
#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;

/// Copies its input; with parameter 0 set it writes nothing.
class CopyEngine final : public EffectEngine {
public:
    static std::unique_ptr<EffectEngine> Create(DSP_ID, CComLoader&) {
        return std::make_unique<CopyEngine>();
    }

    // Declares that the engine works on integer samples, so the base has to convert a float stream
    // before and after Process.
    CopyEngine() : EffectEngine({}, Samples::kInteger) {}

    HRESULT SetInputType(const AudioFormat& format) override {
        m_format = format;
        return S_OK;
    }
    HRESULT GetBufferInfo(BufferInfo& info) override {
        // Asks for 10 frames of input and 20 of output in the engine's own format.
        SetBufferFrames(info, m_format, 10, 20);
        return S_OK;
    }
    HRESULT SetParam(uint32_t, const void*) override {
        // Any parameter with any value switches the output off, and nothing switches it on again.
        m_silent = true;
        return S_OK;
    }
    // Tells three outcomes apart: nothing written, a failure when the output is too small, and the
    // number of bytes produced.
    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        if (m_silent) return BlockResult::Untouched();
        if (out.size() < in.size()) return BlockResult::Failure(E_INVALIDARG);
        std::ranges::copy(in, out.begin());
        return BlockResult::Produced(in.size());
    }

private:
    AudioFormat m_format{};
    bool m_silent = false;
};

TEST(EffectBase, AFloatStreamReachesAnIntegerEngineAsSixteenBits) {
    CAFxInst effect(1, CopyEngine::Create);
    ASSERT_EQ(TryFormat(effect, FloatFormat(kRate, 1)), S_OK);
    const BlockAnswer answer = ProcessOnce(effect, Mono({1.0f, -1.0f, 0.5f, -0.99999f, NAN}), 5);
    // Full scale saturates at 32767 and -32768, and NAN becomes silence. The other two values fit
    // a scale of 32767 with the fraction dropped: 0.5 gives 16383.5 and so 16383, and -0.99999
    // gives -32766.67 and so -32766.
    EXPECT_THAT(Scaled(answer.sound[0], 32768), ElementsAre(32767, -32768, 16383, -32766, 0));

    BufferInfo info{};
    ASSERT_EQ(effect.GetBufferInfo(&info), S_OK);
    // The sizes are told in the caller's float frames, 10 * 4 and 20 * 4 bytes, while the
    // alignment stays that of the engine's 2-byte frame.
    EXPECT_THAT((std::array{info.inBytes, info.inAlign, info.outBytes}), ElementsAre(40, 2, 80));
}

TEST(EffectBase, ThePlanarFrameKeepsChannelsApartInTheLayoutsItTakes) {
    for (const uint32_t bits : {8, 16, 24, 32}) {
        for (const uint32_t channels : {1, 2, 3, 4}) {
            host::EffectDriver effect(std::make_unique<CAFxInst>(1, CopyEngine::Create),
                                      host::Layout::kPlanar);
            effect.SetFormat(PcmFormat(kRate, channels, bits));
            Sound sound;
            for (uint32_t c = 0; c < channels; ++c)
                sound.channels.push_back(WhiteNoise(0.2, 25, c));
            // Three channels are refused at 16 and 32 bits but taken at 8 and 24.
            if (channels == 3 && bits % 16 == 0) {
                EXPECT_THROW(Stream(effect, sound), host::Error);
            } else {
                EXPECT_TRUE(Stream(effect, sound) == ToSound(ToClip(sound, bits)))
                    << bits << ' ' << channels;
            }
        }
    }
}

TEST(EffectBase, AnEngineThatWritesNothingLeavesThePlanesUntouched) {
    CAFxInst effect(1, CopyEngine::Create);
    TryFormat(effect, FloatFormat(kRate, 1));
    // This block leaves 0.5 in whatever buffers the base keeps; the next one must not let it show.
    ProcessOnce(effect, Mono({0.5f, 0.5f}), 2);
    TrySet<int>(effect, 0, 1);
    // Values below -1000 can come neither from the input nor from the earlier block, so they are
    // what the planes held before the call.
    EXPECT_THAT(ProcessOnce(effect, Mono({0.1f, 0.1f}), 2).sound[0],
                testing::Each(testing::Lt(-1000.0f)));
}

TEST(EffectBase, OnlyARefusedFormatWithChannelsUninitialisesIt) {
    CAFxInst effect(1, CopyEngine::Create);
    const Sound block = Mono({0.0f});
    EXPECT_EQ(TrySet<int>(effect, 0, 1), E_FAIL);
    EXPECT_EQ(ProcessOnce(effect, block, 1).result, E_FAIL);
    TryFormat(effect, FloatFormat(kRate, 1));
    // A format without channels is refused, yet the format set before stays in force and the next
    // block succeeds. The sample rate of 0 below is refused too, but takes the earlier format with
    // it.
    EXPECT_EQ(TryFormat(effect, FloatFormat(kRate, 0)), E_FAIL);
    EXPECT_EQ(ProcessOnce(effect, block, 1).result, S_OK);
    EXPECT_EQ(TryFormat(effect, FloatFormat(0, 1)), E_INVALIDARG);
    EXPECT_EQ(ProcessOnce(effect, block, 1).result, E_FAIL);
}

}  // namespace
}  // namespace sonavex::test
