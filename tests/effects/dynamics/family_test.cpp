// What the effects of this family have in common.

#include <gmock/gmock.h>

#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

// The parameter ids of an effect must run without gaps from the first to the last, and the sizes
// are given in frames of a stereo float format, 8 bytes each. At 44100 Hz, 882 frames are 20 ms
// and 22050 are half a second. Ducking gives out no sound, hence no output size and no alignment.
TEST(DynamicsFamily, DescribesItsParametersAndBlockSizes) {
    const struct {
        DSP_ID id;
        ParamId firstParam, lastParam;
        uint32_t inFrames, outFrames;
    } effects[] = {
        {DSP_ID_DELAY, 54, 58, 882, 882},
        {DSP_ID_COMPRESSOR, 120, 132, 882, 882},
        {DSP_ID_STEREO_EXPANDER, 137, 139, 882, 882},
        {DSP_ID_AMBIANCE_MATCH, 168, 175, 8196, 16392},
        {DSP_ID_DUCKING, 187, 190, 22050, 0},
        {DSP_ID_REVERB, 214, 221, 4096, 4096},
        {DSP_ID_EQ_MATCH, 234, 238, 1024, 2048},
    };
    for (const auto& row : effects) {
        SCOPED_TRACE(row.id);
        auto driver = Open(row.id, FloatFormat(44100, 2));
        IEffectInstance& effect = driver.Effect();
        ParamInfo param{};
        uint32_t index = 0;
        // The loop ends at the first index that is refused, so index then holds the number of
        // parameters. The refused call must leave param alone, because the next check reads the
        // last id from it.
        for (; effect.GetParamInfo(index, &param) == S_OK; ++index)
            EXPECT_EQ(param.paramId, row.firstParam + index);
        EXPECT_EQ(param.paramId, row.lastParam);
        EXPECT_EQ(effect.SetParam(index, &param), E_INVALIDARG);
        EXPECT_EQ(effect.GetParam(index, &param), E_INVALIDARG);
        EXPECT_EQ(effect.SetParam(0, nullptr), E_POINTER);
        EXPECT_EQ(effect.QueryParamFlag(&index), row.id == DSP_ID_AMBIANCE_MATCH);

        BufferInfo sizes{};
        ASSERT_EQ(effect.GetBufferInfo(&sizes), S_OK);
        EXPECT_EQ(sizes.inBytes, 8 * row.inFrames);
        EXPECT_EQ(sizes.outBytes, 8 * row.outFrames);
        EXPECT_EQ(sizes.outAlign, row.outFrames > 0 ? 8 : 0);
    }
}

TEST(DynamicsFamily, RefusesWideFloatsNineChannelsAndAbsurdRates) {
    AudioFormat doubles = FloatFormat(kRate, 2);
    doubles.wBitsPerSample = 64;
    // The derived fields are brought into line with the 64 bits, so the refusal is due to the
    // sample width and not to a format that contradicts itself.
    UpdateDerivedFields(doubles);
    for (const DSP_ID id :
         {DSP_ID_DELAY, DSP_ID_COMPRESSOR, DSP_ID_STEREO_EXPANDER, DSP_ID_AMBIANCE_MATCH,
          DSP_ID_DUCKING, DSP_ID_REVERB, DSP_ID_EQ_MATCH}) {
        SCOPED_TRACE(id);
        auto driver = Open(id, FloatFormat(200, 1));
        IEffectInstance& effect = driver.Effect();
        EXPECT_EQ(TryFormat(effect, doubles), E_INVALIDARG);
        EXPECT_EQ(TryFormat(effect, FloatFormat(kRate, 9)), E_INVALIDARG);
        // After a refused format, ducking and reverb go on with the 200 Hz mono one they were
        // opened with, which is why the block is mono. The others drop it and cannot process until
        // a new one is set.
        const bool keepsEarlierFormat = id == DSP_ID_DUCKING || id == DSP_ID_REVERB;
        EXPECT_EQ(ProcessOnce(effect, Mono(Signal(500)), 500).result,
                  keepsEarlierFormat ? S_OK : E_FAIL);

        const bool hasLowestRate = keepsEarlierFormat || id == DSP_ID_EQ_MATCH;
        EXPECT_EQ(TryFormat(effect, FloatFormat(199, 1)), hasLowestRate ? E_INVALIDARG : S_OK);
        // At UINT32_MAX the ambiance match is the one effect of the seven that still accepts the
        // format.
        const bool growsWithRate = id == DSP_ID_DELAY || id == DSP_ID_REVERB ||
                                   id == DSP_ID_EQ_MATCH || id == DSP_ID_COMPRESSOR ||
                                   id == DSP_ID_STEREO_EXPANDER || id == DSP_ID_DUCKING;
        EXPECT_EQ(TryFormat(effect, FloatFormat(UINT32_MAX, 1)),
                  growsWithRate ? E_INVALIDARG : S_OK);
    }
}

TEST(DynamicsFamily, GivesTheSameSoundInterleavedAsInPlanes) {
    const Sound music = Music(Seconds(0.3));
    for (const DSP_ID id : {DSP_ID_DELAY, DSP_ID_COMPRESSOR, DSP_ID_STEREO_EXPANDER,
                            DSP_ID_AMBIANCE_MATCH, DSP_ID_REVERB}) {
        // Two separate instances are used so that echoes or gains left by one run cannot reach the
        // other, and the comparison is exact.
        auto planar = Open(id, FloatFormat(kRate, 2));
        auto interleaved = Open(id, FloatFormat(kRate, 2), host::Layout::kInterleaved);
        EXPECT_TRUE(Stream(interleaved, music) == Stream(planar, music)) << id;
    }
}

}  // namespace
}  // namespace sonavex::test
