#include <ebur128.h>

#include <array>

#include "framework/com_loader.h"
#include "sonavex/companions/classes.h"
#include "sonavex/companions/leveling_object.h"
#include "sonavex/params/leveler.h"
#include "sonavex/params/loudness_normalisation.h"
#include "sonavex/params/volume_leveler.h"
#include "tests/siblings/support.h"

namespace sonavex::test {
namespace {

constexpr uint32_t kLowRate = 8000;

double Lufs(const Sound& sound) {
    const host::Clip clip = ToClip(sound);
    ebur128_state* meter = ebur128_init(sound.channels.size(), sound.rate, EBUR128_MODE_I);
    ebur128_add_frames_float(meter, clip.Samples().data(), clip.Frames());
    double lufs = 0.0;
    ebur128_loudness_global(meter, &lufs);
    ebur128_destroy(&meter);
    return lufs;
}

/// A 1 kHz tone whose peak level in dB changes every `seconds`.
Sound Terraces(std::vector<double> levelsDb, double seconds, std::size_t channels = 1,
               uint32_t rate = kLowRate) {
    Signal signal;
    for (const double db : levelsDb)
        signal =
            Concatenate(signal, Sine(997, std::pow(10, db / 20), Seconds(seconds, rate), rate));
    return {rate, std::vector(channels, signal)};
}

Sound Part(const Sound& sound, double fromSeconds, double seconds) {
    Sound part{sound.rate, {}};
    for (const Signal& channel : sound.channels) {
        const SignalView view =
            Slice(channel, Seconds(fromSeconds, sound.rate), Seconds(seconds, sound.rate));
        part.channels.emplace_back(view.begin(), view.end());
    }
    return part;
}

double GainDbAt(const Sound& in, const Sound& out, double seconds) {
    return GainDb(Part(in, seconds, 0.08).channels.back(),
                  Part(out, seconds, 0.08).channels.back());
}

TEST(GainStage, HoldsTheFirstGainGlidesToLaterOnesAndLimits) {
    CComLoader loader;
    loader.SetFolder((BuildFolder() / "lib/").wstring().c_str());
    loader.AddMapping(kLevelingObjectClass.clsid, kLevelingObjectClass.fileName);
    const auto object = loader.Create<ILevelingObject>(kLevelingObjectClass.clsid);
    IGainStage& stage = *object->GetGainStage();
    stage.End();
    ASSERT_EQ(stage.Configure(0x3, kRate, 32), S_OK);
    const auto run = [&](std::size_t frames, float left = 0.01f) {
        std::vector<std::array<float, 2>> block(frames, {left, 0.01f});
        auto* bytes = reinterpret_cast<uint8_t*>(block.data());
        stage.Apply(bytes, bytes, frames);
        return block.back();
    };

    stage.SetGain(0x3, 20.0f);
    EXPECT_FLOAT_EQ(run(1)[1], 0.1f);
    stage.SetGain(0x3, 0.0f);
    EXPECT_FLOAT_EQ(run(120)[1], 0.055f);
    EXPECT_EQ(run(120)[1], 0.01f);

    EXPECT_EQ(run(1, 2.0f), (std::array{1.0f, 0.005f}));
    EXPECT_NEAR(run(Seconds(0.05))[1], 0.01 * (1 - 0.5 / std::exp(1.0)), 1e-6);
    EXPECT_EQ(run(Seconds(0.6))[1], 0.01f);
}

TEST(VolumeLeveler, MovesEachStepByItsDistanceFromTheAverage) {
    const struct {
        uint32_t rate;
        std::size_t channels;
        uint32_t bits;
    } formats[] = {
        {8000, 1, kFloatSamples}, {8011, 2, 16}, {8000, 3, 24}, {8000, 5, 8}, {8000, 7, 16}};
    for (const auto& f : formats) {
        const Sound in = Quantised(Terraces({-24, -12}, 3.0, f.channels, f.rate), f.bits);
        const Sound out = ApplyAt(f.bits, "volume-leveler", in, {"amount=-1"});
        ASSERT_EQ(out.Frames(), in.Frames());
        EXPECT_NEAR(GainDbAt(in, out, 1.0), 6.0, 0.4) << f.channels;
        EXPECT_NEAR(GainDbAt(in, out, 1.0) - GainDbAt(in, out, 5.0), 12.0, 0.2) << f.channels;
        // The window is centred: here it holds as much of the one level as of the other.
        EXPECT_NEAR(GainDbAt(in, out, 1.0) - GainDbAt(in, out, 2.96), 7.93, 0.3) << f.channels;
    }
    const Sound in = Terraces({-24, -12}, 3.0);
    const Sound wider = Apply("volume-leveler", in, {"amount=0.5"});
    EXPECT_NEAR(GainDbAt(in, wider, 5.0) - GainDbAt(in, wider, 1.0), 6.0, 0.1);
    EXPECT_EQ(Apply("volume-leveler", in), in);
}

TEST(VolumeLeveler, LeavesQuietStepsAndShortRecordingsAlone) {
    const Sound in = Terraces({-60, -20}, 2.0);
    EXPECT_EQ(Part(Apply("volume-leveler", in, {"amount=-1"}), 0, 1.4), Part(in, 0, 1.4));
    EXPECT_EQ(Apply("volume-leveler", Part(in, 1.5, 1.0), {"amount=-1"}), Part(in, 1.5, 1.0));
}

TEST(VolumeLeveler, PassesCanBeRepeatedInBlocksOfAnySize) {
    using namespace params::volume_leveler;
    const Sound in = Terraces({-24, -12}, 1.03);
    const Sound expected = Apply("volume-leveler", in, {"amount=-1"});
    auto effect = Open(DSP_ID_VOLUME_LEVELER, FloatFormat(kLowRate, 1));
    effect.Set<float>(kAmount, -1.0f);
    effect.SetBlockFrames(37);
    Stream(effect, Terraces({-6}, 2.0));
    effect.Reset();
    EXPECT_EQ(Stream(effect, in).Frames(), 0u);
    effect.Reset();
    effect.Reset();
    effect.Set<uint32_t>(kPass, kApply);
    effect.SetFormat(FloatFormat(kLowRate, 1));
    const auto play = [&] {
        Signal out;
        for (std::size_t first = 0; first < in.Frames(); first += 80)
            out = Concatenate(
                out, ProcessOnce(effect.Effect(), Part(in, first / 8000.0, 0.01), 720).sound[0]);
        return out;
    };
    EXPECT_EQ(play(), expected[0]);
    EXPECT_EQ(MaxDifference(Slice(play(), 40), Slice(expected[0], 40)), 0.0);  // after the glide
    EXPECT_EQ(ProcessOnce(effect.Effect(), Part(in, 0, 0.01), 719).result, E_INVALIDARG);
    effect.Reset();
    EXPECT_EQ(play(), in[0]);
}

TEST(VolumeLeveler, AChannelMaskThatDoesNotFitIsIgnored) {
    using namespace params::volume_leveler;
    const Sound in = Terraces({-24, -12}, 1.0, 3);
    AudioFormat format = FloatFormat(kLowRate, 3);
    format.dwChannelMask = 0x3F;
    auto effect = Open(DSP_ID_VOLUME_LEVELER, format, kInterleaved);
    Stream(effect, in);
    effect.Reset();
    effect.Set<uint32_t>(kPass, kApply);
    effect.Set<float>(kAmount, -1.0f);
    EXPECT_EQ(Stream(effect, in), Apply("volume-leveler", in, {"amount=-1"}));
}

TEST(VolumeLeveler, AdvertisesRoomOnlyWhileApplying) {
    using namespace params::volume_leveler;
    auto effect = Open(DSP_ID_VOLUME_LEVELER, PcmFormat(kRate, 2, 16));
    BufferInfo info{};
    effect.Effect().GetBufferInfo(&info);
    EXPECT_EQ(info.outBytes, 0u);
    effect.Set<uint32_t>(kPass, kApply);
    effect.Effect().GetBufferInfo(&info);
    EXPECT_EQ(info.outBytes, 61440u);
}

TEST(Normalise, ReachesTheTargetLoudness) {
    Sound surround = Noise(6, kLowRate, 0.01, kLowRate);
    surround.channels[3] = Scaled(surround[3], 10);
    const std::pair<Sound, uint32_t> cases[] = {
        {Music(Seconds(3)), kFloatSamples}, {Terraces({-40, -30}, 1.0), 16}, {surround, 24}};
    for (const auto& [in, bits] : cases)
        EXPECT_NEAR(Lufs(ApplyAt(bits, "normalise", in)), -23.0, 0.1) << bits;
}

TEST(Normalise, KeepsOneLimitedGainPerClip) {
    using namespace params::loudness_normalisation;
    Sound spiky = Terraces({-40}, 1.0);
    spiky.channels[0][100] = 0.3f;
    const std::pair<Sound, double> clips[] = {
        {Terraces({-10}, 1.0), -10.0}, {Terraces({-60}, 1.0), 30.0}, {spiky, -1 + 10.46},
        {Terraces({-999}, 1.0), 0.0},  {Terraces({-10}, 0.39), 0.0},
    };
    auto effect = Open(DSP_ID_LOUDNESS_NORMALISATION, FloatFormat(kLowRate, 1));
    effect.Set<int32_t>(kClip, 0);  // no audio, so no value
    for (const auto& [clip, gainDb] : clips) {
        Stream(effect, clip);
        effect.Set<int32_t>(kClip, 0);
    }
    std::array<float, 5> gains{0, 0, 0, 0, -1};
    Values values{4, gains.data()};
    effect.GetRecord(kValues, &values);
    EXPECT_EQ(gains[3], 1.0f);
    EXPECT_EQ(gains[4], -1.0f);

    effect.Set<uint32_t>(kPass, kApply);
    const Sound probe = Terraces({-50}, 0.1);
    for (int32_t k = 0; k < 5; ++k) {
        effect.Set<int32_t>(kClip, k);
        effect.Set<int32_t>(kClip, 5);
        effect.Set<int32_t>(kClip, -1);
        EXPECT_NEAR(GainDbAt(probe, Stream(effect, probe), 0.01), clips[k].second, 0.3) << k;
    }
}

TEST(Normalise, ASecondRecordingGetsItsOwnGainEvenAcrossFormats) {
    using namespace params::loudness_normalisation;
    auto effect = Open(DSP_ID_LOUDNESS_NORMALISATION, FloatFormat(kLowRate, 1));
    for (const double levelDb : {-10.0, -35.0}) {
        effect.Set<uint32_t>(kPass, kAnalyse);
        effect.SetFormat(FloatFormat(kRate, 1));
        Stream(effect, Terraces({levelDb}, 0.5, 1, kRate));
        effect.SetFormat(PcmFormat(44100, 2, 24));
        const Sound in = Terraces({levelDb - 3}, 0.5, 2, 44100);
        Stream(effect, in);
        effect.Reset();
        effect.Set<uint32_t>(kPass, kApply);
        effect.Set<int32_t>(kClip, 0);
        EXPECT_NEAR(Lufs(Stream(effect, in)), -23.0, 0.2);
    }
}

TEST(TwoPassEffects, LeaveThePlanesAloneWhenTheyWriteNothing) {
    const struct {
        DSP_ID id;
        uint32_t passIndex;
        uint32_t pass;
    } cases[] = {{DSP_ID_LOUDNESS_NORMALISATION, 0, 0},
                 {DSP_ID_LOUDNESS_NORMALISATION, 0, 2},
                 {DSP_ID_VOLUME_LEVELER, 1, 2}};
    for (const auto& c : cases) {
        auto effect = Open(c.id, FloatFormat(kRate, 1));
        effect.Set<uint32_t>(c.passIndex, c.pass);
        Signal in(10, 0.25f);
        Signal out(12, 7.0f);
        auto* inPlane = reinterpret_cast<uint8_t*>(in.data());
        auto* outPlane = reinterpret_cast<uint8_t*>(out.data());
        int32_t outBytes = 48;
        EXPECT_EQ(effect.Effect().ProcessPlanar(&inPlane, 40, &outPlane, &outBytes), S_OK);
        EXPECT_EQ(outBytes, 48);
        EXPECT_EQ(out, Signal(12, 7.0f));
        EXPECT_EQ(TryFormat(effect.Effect(), PcmFormat(kRate, 2, 32)), VFW_E_TYPE_NOT_ACCEPTED);
    }
}

TEST(Leveler, BringsPassagesWithinTheRangeOfTheTarget) {
    for (const std::size_t channels : {2, 5}) {
        const Sound in = Terraces({-36, -20}, 5.0, channels);
        const Sound out = Apply("leveler", in, {"target=-24", "range=4"});
        // The quiet passage is gated out of the overall level, which is thus the loud one's.
        EXPECT_NEAR(Lufs(Part(out, 0, 3)), -26.0, 0.2) << channels;
        EXPECT_NEAR(Lufs(Part(out, 7, 3)), -24.0, 0.2) << channels;
        EXPECT_LT(MaxDifference(out[0], out.channels.back()), 1e-4);
    }
    const Sound close = Terraces({-26, -20}, 5.0);
    const Sound out = Apply("leveler", close);
    EXPECT_NEAR(Lufs(Part(out, 0, 3)), -21.5, 0.2);
    EXPECT_NEAR(Lufs(Part(out, 7, 3)), -18.5, 0.2);
}

TEST(Leveler, PausesHoldTheGainAndTheGainIsBounded) {
    const Sound in = Terraces({-70, -30, -70, -70, -52}, 4.0);
    const Sound out = Apply("leveler", in);
    EXPECT_NEAR(GainDbAt(in, out, 1.0), GainDbAt(in, out, 6.0), 1.0);
    EXPECT_NEAR(GainDbAt(in, out, 12.0), GainDbAt(in, out, 6.0), 1.0);
    EXPECT_NEAR(GainDbAt(in, out, 19.0), 24.0, 0.01);
}

TEST(Leveler, TheAnalysisSurvivesResetButNotANewFormat) {
    using namespace params::leveler;
    const Sound in = Terraces({-36, -20}, 2.0);
    auto effect = Open(DSP_ID_LEVELER, FloatFormat(kLowRate, 1));
    Stream(effect, Terraces({-3}, 1.0));
    effect.Reset();
    EXPECT_EQ(Stream(effect, in).Frames(), 0u);
    effect.Set<uint32_t>(kPass, kApply);
    EXPECT_EQ(Stream(effect, in), Apply("leveler", in));
    effect.Reset();
    effect.Set<float>(kTargetLevel, -30.0f);
    EXPECT_EQ(Stream(effect, in), Apply("leveler", in, {"target=-30"}));

    effect.SetFormat(FloatFormat(kRate, 8));
    EXPECT_EQ(Stream(effect, Noise(8, 2000)), Noise(8, 2000));
}

TEST(Leveler, RefusesWhatIsOutOfRange) {
    using namespace params::leveler;
    const auto effect = TheLibrary().CreateEffect(DSP_ID_LEVELER);
    EXPECT_EQ(TrySet<float>(*effect, kRange, 4.0f), E_FAIL);
    EXPECT_EQ(effect->Reset(), E_FAIL);
    EXPECT_EQ(TryFormat(*effect, PcmFormat(kRate, 2, 16)), E_INVALIDARG);
    ASSERT_EQ(TryFormat(*effect, FloatFormat(kRate, 2)), S_OK);
    EXPECT_EQ(TrySet<float>(*effect, kTargetLevel, -10.0f), S_OK);
    EXPECT_EQ(TrySet<float>(*effect, kTargetLevel, -9.5f), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kRange, 6.5f), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kRange, NAN), E_INVALIDARG);
    EXPECT_EQ(TrySet<uint32_t>(*effect, kPass, 2), E_INVALIDARG);
    EXPECT_EQ(TrySet<uint32_t>(*effect, kPass, kApply), S_OK);
    EXPECT_EQ(ProcessOnce(*effect, Noise(2, 10), 9).result, E_INVALIDARG);
}

}  // namespace
}  // namespace sonavex::test
