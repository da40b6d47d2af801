/*
 * Tests the noise reducer from the outside in: first the effect behind a host driver, then its
 * engine through the KvAuNRAPI interface, and last the subband tree and the spectral engine by
 * themselves. The effect tests send synthetic sounds or speech through Stream and collect what is
 * still held back with Drain, since the reducer gives its output late. They then compare levels,
 * lengths or exact samples. A driver must have a format before it takes blocks, and Reset removes
 * it. The engine tests work in hops and read back the strength in force after a send.
 */
#include "sonavex/params/noise_reduction.h"

#include <gmock/gmock.h>

#include <bit>
#include <optional>
#include <string>

#include "effects/restoration/noise_reduction/kv_au_nr.h"
#include "effects/restoration/noise_reduction/mdct_bank.h"
#include "tests/effects/restoration/noise_common/noisy_speech.h"
#include "tests/support/ended_voice.h"

namespace sonavex::test {
namespace {

using namespace params::noise_reduction;

// The driver comes back with its format and strength set, ready for blocks. A test that calls
// Reset on it has to set a format again first.
host::EffectDriver OpenReducer(const AudioFormat& format, float strength) {
    auto effect = Open(DSP_ID_NOISE_REDUCTION, format, host::Layout::kInterleaved);
    effect.Set<float>(kStrength, strength);
    return effect;
}

/// Streams a sound, then ends the stream.
Sound StreamAndEnd(host::EffectDriver& effect, const Sound& input) {
    // Stream has to come first: Drain only fetches the frames that the effect still holds, and
    // they belong after the streamed ones. Without them the result would be shorter than the
    // input.
    Sound out = Stream(effect, input);
    const Sound rest = Drain(effect);
    for (std::size_t c = 0; c < out.channels.size(); ++c)
        out.channels[c] = Concatenate(out[c], rest[c]);
    return out;
}

TEST(NoiseReduction, CleansSpeechAndKeepsItInTime) {
    const NoisySpeech& material = NoisySpeech::Get();
    const Signal out = Apply("noise-reduction", Mono(material.noisy), {"strength=0.1"})[0];
    // The noise lies 18 dB below the speech, so the unprocessed mix would score about 18 dB. The
    // limit of 21.5 asks for a gain of some 3.5 dB, and a shifted output would fail it as well.
    EXPECT_GT(material.QualityDb(out), 21.5);
    EXPECT_EQ(out.size(), material.noisy.size());
}

TEST(NoiseReduction, GivesBackTheWholeStreamOnTimeWhenAnEmptyBlockEndsIt) {
    // At 8 and 22.05 kHz the engine works at 32 and 44.1 kHz, between two converters.
    const std::pair<uint32_t, std::size_t> cases[] = {{48000, 64},  {48000, 1001}, {48000, 4096},
                                                      {8000, 1001}, {8000, 4096},  {22050, 480}};
    for (const auto& [rate, blockFrames] : cases) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << blockFrames);
        const EndedVoice speech = RecordedVoiceEnding({.rate = rate});
        auto effect = Open(DSP_ID_NOISE_REDUCTION, FloatFormat(rate, 1));
        effect.SetBlockFrames(blockFrames);
        const Signal alone = StreamAndEnd(effect, speech.alone)[0];
        ASSERT_EQ(alone.size(), speech.alone.Frames());
        // At strength 0 the speech comes through nearly as it went in, and at the same time.
        const std::size_t settled = Seconds(0.3, rate);
        EXPECT_GT(SiSdrDb(Slice(speech.alone[0], settled), Slice(alone, settled)), 20);

        // A block after the end begins a new stream. The two differ in the last few milliseconds,
        // which the filters of the converters see beyond the end.
        const Signal longer = StreamAndEnd(effect, speech.continued)[0];
        EXPECT_EQ(longer.size(), speech.continued.Frames());
        // Both slices cover the same 0.1 s, the end of the shorter stream. In one it comes out of
        // the drain, in the other the voice simply goes on, so a faded or silent ending would show
        // as a low ratio.
        const std::size_t tail = Seconds(0.1, rate), first = alone.size() - tail;
        EXPECT_GT(SnrDb(Slice(longer, first, tail), Slice(alone, first)), 35);
    }
}

TEST(NoiseReduction, ASettingGivenItsOwnValueMidStreamChangesNothing) {
    // In mode 2 a profile has been learned from the noise before the speech by then.
    const Signal& in = NoisySpeech::Get().noisy;
    // The cut falls after two seconds of noise and two and a half of speech, so the second call to
    // set meets an effect with a full history.
    const Signal head = Head(in, Seconds(4.5));
    const Signal rest(in.begin() + static_cast<std::ptrdiff_t>(head.size()), in.end());
    const std::optional<uint32_t> modes[] = {std::nullopt, kNormal, kLowCut, kLearnFixed,
                                             kUnsmoothed};
    for (const std::optional<uint32_t> mode : modes) {
        SCOPED_TRACE(mode ? "mode " + std::to_string(*mode) : "strength");
        const auto set = [&](host::EffectDriver& effect) {
            // An empty mode stands for the case that sets the strength instead; the other cases
            // leave the strength at its default.
            mode ? effect.Set<uint32_t>(kMode, *mode) : effect.Set<float>(kStrength, 0.1f);
        };
        const auto run = [&](bool setAgain) {
            auto effect = Open(DSP_ID_NOISE_REDUCTION, FloatFormat(kRate, 1));
            effect.SetBlockFrames(1001);
            set(effect);
            const Signal out = Stream(effect, Mono(head))[0];
            if (setAgain) set(effect);
            return Concatenate(out, StreamAndEnd(effect, Mono(rest))[0]);
        };
        // The comparison is exact. A setter that restarted the processing or dropped a learned
        // profile on an unchanged value would alter at least some samples after the cut.
        EXPECT_TRUE(run(true) == run(false));
    }
}

TEST(NoiseReduction, StrengthSetsHowFarNoiseFallsAndLowCutTakesTheBass) {
    const Signal in = Mix(WhiteNoise(0.01, kRate), Sine(140, 0.2, kRate));
    const auto process = [&](std::vector<std::string> settings) {
        const Signal out = Apply("noise-reduction", Mono(in), std::move(settings))[0];
        // The first half second is skipped so that the levels are measured once the reduction has
        // settled.
        return Head(Slice(out, kRate / 2), kRate);
    };
    // Measured from 2 kHz upwards, far from the 140 Hz tone, so that only the noise counts.
    const auto noiseChangeDb = [&](SignalView out) {
        return BandLevelDb(out, 2000, 20000) - BandLevelDb(in, 2000, 20000);
    };
    EXPECT_NEAR(noiseChangeDb(process({})), -0.3, 0.2);
    EXPECT_NEAR(noiseChangeDb(process({"strength=0.05"})), -6, 3);
    const Signal strong = process({"strength=0.3"});
    EXPECT_LT(noiseChangeDb(strong), -40);
    // An amplitude of 0.2 is 20 log10(0.2) = -14 dB, so the tone must pass untouched by the same
    // strength that lowers the noise by more than 40 dB. With mode 1 it falls by 0.8 x 0.3 x 80 =
    // 19.2 dB.
    EXPECT_NEAR(ToneLevelDb(strong, 140), -14, 1.0);
    // The tone lies in the second band, which is cut by 0.8 x strength x 80 dB.
    EXPECT_NEAR(ToneLevelDb(process({"strength=0.3", "mode=1"}), 140) - ToneLevelDb(strong, 140),
                -19.2, 1.5);
}

TEST(NoiseReduction, OutputDependsOnNeitherBlocksNorRoomNorAnEarlierStream) {
    for (const uint32_t rate : {48000, 44100, 8000, 22050, 192000}) {
        SCOPED_TRACE(rate);
        const std::size_t frames = rate * 6 / 10;
        const Signal tone = Sine(500, 0.3, frames, rate);
        // The right channel is silent, and its peak must later be exactly zero: nothing may leak
        // over from the left one.
        const Sound in = Stereo(Mix(tone, WhiteNoise(0.02, frames)), Signal(frames), rate);
        const AudioFormat format = FloatFormat(rate, 2);
        auto effect = OpenReducer(format, 0.05f);
        effect.SetBlockFrames(frames);
        const Sound whole = StreamAndEnd(effect, in);
        EXPECT_EQ(whole.Frames(), frames);
        EXPECT_NEAR(ToneAmplitude(Slice(whole[0], frames / 2), 500, rate), 0.3, 0.03);
        EXPECT_EQ(Peak(whole[1]), 0.0);

        // Reset takes the format away, so SetFormat has to follow before the next block. The
        // strength is not set again; the exact comparison below holds only if it survives both
        // calls.
        effect.Reset();
        effect.SetFormat(format);
        effect.SetBlockFrames(3);
        // This pass is not drained, so it ends early. At 48 kHz it must still give more than 23040
        // of the 28800 frames, and those must equal the start of the first pass.
        const Signal trickled = Stream(effect, in)[0];
        EXPECT_GT(trickled.size(), frames * 0.8);
        EXPECT_EQ(MaxDifference(trickled, Slice(whole[0], 0, trickled.size())), 0.0);

        effect.Reset();
        effect.SetFormat(format);
        // The whole input goes in as one block with room for only 10 frames of output. What does
        // not fit has to wait inside the effect until the drain, without loss or change.
        const Signal first = ProcessOnce(effect.Effect(), in, 10).sound[0];
        EXPECT_EQ(MaxDifference(Concatenate(first, Drain(effect)[0]), whole[0]), 0.0);
    }
}

TEST(NoiseReduction, FailsOpenlyWhenItCannotProcess) {
    const Sound block = Mono(Signal(64));
    auto effect = OpenReducer(FloatFormat(kRate, 1), 0.5f);
    effect.Reset();
    EXPECT_EQ(ProcessOnce(effect.Effect(), block, 64).result, E_FAIL);
    // A rate of 64 kHz is accepted as a format, yet processing still fails, so S_OK from setting a
    // format is no promise that blocks will work.
    EXPECT_EQ(TryFormat(effect.Effect(), FloatFormat(64000, 1)), S_OK);
    EXPECT_EQ(ProcessOnce(effect.Effect(), block, 64).result, E_FAIL);
    for (const uint32_t bits : {8, 24, 32})
        EXPECT_EQ(TryFormat(effect.Effect(), PcmFormat(kRate, 1, bits)), E_INVALIDARG);
}

TEST(NoiseReduction, ReportsItsSizesAndKeepsOnlyTheStrengthOverANewFormat) {
    auto effect = OpenReducer(PcmFormat(kRate, 2, 16), 0.7f);
    BufferInfo info{};
    effect.Effect().GetBufferInfo(&info);
    // A stereo frame of 16 bits takes 4 bytes, so the input size is 1536 frames and the output
    // size 16 times that, 24576 frames.
    EXPECT_EQ(info.inBytes, 6144u);
    EXPECT_EQ(info.outBytes, 98304u);

    // Modes do not always read back as they were set: 3 reads as 2 and 4 as 0. The last pair
    // leaves mode 1 behind, so the return to kNormal after the new format is a real change.
    for (const auto& [set, read] : {std::pair{2u, 2u}, {3u, 2u}, {4u, 0u}, {1u, 1u}}) {
        effect.Set<uint32_t>(kMode, set);
        EXPECT_EQ(effect.Get<uint32_t>(kMode), read);
    }
    // The result is not checked here; what counts is that the strength still reads 0.7 at the end,
    // so NaN must not replace it.
    TrySet<float>(effect.Effect(), kStrength, NAN);
    effect.SetFormat(PcmFormat(22050, 2, 16));
    EXPECT_EQ(effect.Get<uint32_t>(kMode), kNormal);
    EXPECT_EQ(effect.Get<float>(kStrength), 0.7f);
    AudioFormat reported{};
    effect.Effect().GetInputType(&reported);
    EXPECT_EQ(reported, PcmFormat(22050, 2, 16));
}

TEST(NoiseReductionApi, IsExportedByTheModule) {
    // Lists the dynamic symbols that the library defines, with C++ names demangled, so the names
    // below can be looked up as plain text.
    const std::string symbols =
        RunCommand("nm -DC --defined-only " + host::DefaultLibraryFile().string()).output;
    for (const char* name :
         {"KvAuNRAPI::KvAuNRAPI()", "KvAuNRAPI::KvAuNRAPI(sonavex::KvAuNRAPI const&)",
          "KvAuNRAPI::operator=", "KvAuNRAPI::~KvAuNRAPI()", "vtable for sonavex::KvAuNRAPI"}) {
        EXPECT_THAT(symbols, testing::HasSubstr(name));
    }
}

class NoiseReductionEngine : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_api.Open(1, 16, kRate), S_OK); }

    // Processes silence in place and returns the number of samples produced. The buffer has 1024
    // samples to spare because a burst can be longer than what was sent, such as 862 after 480.
    // Sizes are passed in bytes, two for a mono sample.
    uint32_t Send(std::size_t frames, int64_t keyTime = 0) {
        std::vector<int16_t> samples(frames + 1024);
        uint32_t produced = 0;
        EXPECT_EQ(m_api.Process(samples.data(), samples.data(), 2 * frames, 0, &produced, keyTime),
                  S_OK);
        return produced;
    }
    // The strength is read after the send, because the keyframe in force is chosen while frames
    // are processed. The status call delivers the float as raw bits.
    float StrengthAfter(std::size_t frames, int64_t keyTime = 0) {
        Send(frames, keyTime);
        uint32_t bits = 0;
        m_api.GetSubbandStatus(&bits);
        return std::bit_cast<float>(bits);
    }

    KvAuNR m_engine;
    KvAuNRAPI& m_api = m_engine;
};

TEST_F(NoiseReductionEngine, GivesOnlyBurstsOfMoreThanOneHop) {
    // The sixth send brings the input to 2880 samples and releases 862 at once. The seventh gives
    // nothing and the eighth 1024, as output is held until more than one hop is waiting.
    for (const uint32_t expected : {0, 0, 0, 0, 0, 862, 0, 1024}) EXPECT_EQ(Send(480), expected);
    EXPECT_EQ(m_api.Open(2, 16, 22050), E_FAIL);
    EXPECT_EQ(m_api.Open(9, 16, kRate), E_FAIL);
    EXPECT_EQ(m_api.Open(2, 24, kRate), E_FAIL);
}

TEST_F(NoiseReductionEngine, StrengthFollowsKeyframesByCountOrByTimeStamp) {
    // The expected strengths follow level + value - 0.5: 0.25 + 0.6 - 0.5 = 0.35 and 0.25 + 0.9 -
    // 0.5 = 0.65. The value 0 would give -0.25 and ends at the floor of 0.001.
    const NRKeyframe table[] = {{.value = 0.6f}, {.value = 0.0f}, {.value = 0.9f}};
    const NRKeyframe* first = table;
    m_api.SetLevel(0.25f);
    m_api.SetKeyframes(3, &first);
    EXPECT_FLOAT_EQ(StrengthAfter(94 * 512), 0.35f);  // 93 frames
    EXPECT_FLOAT_EQ(StrengthAfter(512), 0.001f);
    m_api.SetStartTime(0);
    EXPECT_FLOAT_EQ(StrengthAfter(512), 0.35f);

    // By time stamp, 2,500,000 picks the third entry and 3,000,000 the first again. A negative
    // time, like a missing table, leaves the plain level of 0.25.
    m_api.SetUseTimeStamps(1);
    EXPECT_FLOAT_EQ(StrengthAfter(512, 2'500'000), 0.65f);
    EXPECT_FLOAT_EQ(StrengthAfter(512, 3'000'000), 0.35f);
    EXPECT_FLOAT_EQ(StrengthAfter(512, -1), 0.25f);
    m_api.SetKeyframes(3, nullptr);
    EXPECT_FLOAT_EQ(StrengthAfter(512, 2'500'000), 0.25f);
}

TEST(SubbandTree, RebuildsItsInputAfterItsDelay) {
    EXPECT_THAT(
        Head(nr::KbdWindow(4), 4),
        testing::Pointwise(testing::FloatNear(1e-6f), {5.43596e-5f, 0.225319f, 0.974285f, 1.0f}));
    const auto tree = nr::BuildSubbandTree();
    // Analysis and synthesis together delay the signal by twice what Delay() returns, and the
    // output is shifted by that much before it is compared.
    EXPECT_EQ(2 * tree->Delay(), nr::kTreeDelay);

    const Signal in = WhiteNoise(1.0, 40 * nr::kHop);
    Signal out(in.size());
    nr::Subbands subbands;
    for (std::size_t at = 0; at < in.size(); at += nr::kHop) {
        tree->Analyse(Slice(in, at, nr::kHop), subbands);
        tree->Synthesise(subbands, std::span(out).subspan(at, nr::kHop));
    }
    const SignalView aligned = Slice(out, nr::kTreeDelay);
    // The ratio below ignores a constant gain, so the level is checked separately: the tree may
    // lower the signal by 0.19 dB and no more.
    EXPECT_NEAR(RmsDb(aligned) - RmsDb(Slice(in, 0, aligned.size())), -0.19, 0.01);
    EXPECT_GT(SiSdrDb(in, aligned), 46.0);
}

TEST(SubbandTree, PutsAToneIntoTheBandOfItsFrequency) {
    for (std::size_t band = 0; band < nr::kBands; ++band) {
        const double centreBin = (nr::kBandEdges[band] + nr::kBandEdges[band + 1]) / 2.0;
        // Turns the middle bin of the band into Hz. The extra 7 Hz keep the tone from sitting
        // exactly on that frequency.
        const Signal tone = Sine(centreBin * kRate / nr::kFrameLength + 7, 1.0, 12 * nr::kHop);
        const auto tree = nr::BuildSubbandTree();
        nr::Subbands subbands;
        nr::BandValues energy{};
        for (std::size_t at = 0; at < tone.size(); at += nr::kHop) {
            tree->Analyse(Slice(tone, at, nr::kHop), subbands);
            for (std::size_t b = 0; b < nr::kBands; ++b) {
                for (const float sample : nr::BandOf(subbands, b)) energy[b] += sample * sample;
            }
        }
        EXPECT_EQ(std::ranges::max_element(energy) - energy.begin(), band);
    }
}

/// The profile's level over the upper bins after a stream of half-second bursts of a loud tone in
/// white noise, in dB against the magnitude that noise of this RMS has under the window.
double ProfileErrorDb(nr::CNoiseSpectralEngine& engine, double noiseRms, double seconds,
                      double expectedRms) {
    Signal in = WhiteNoise(noiseRms, Seconds(seconds));
    const Signal tone = Sine(1000, 10000, in.size());
    // The tone sounds in the first half of each second and pauses in the second, where only noise
    // is left for the engine to follow.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] += i % kRate < kRate / 2 ? tone[i] : 0.0f;
    for (std::size_t at = 0; at + nr::kFrameLength <= in.size(); at += nr::kHop)
        engine.ProcessFrame(Slice(in, at, nr::kFrameLength));
    // Reads bins 320 to 499 only, well above the 1 kHz tone, so the bursts do not count as noise.
    return RmsDb(Slice(engine.Profile(), 320, 180)) -
           20 * std::log10(expectedRms * std::sqrt(0.3974 * nr::kFrameLength));
}

TEST(NoiseSpectralEngine, FollowsTheNoiseInThePausesUnlessItHasLearnedAProfile) {
    nr::CNoiseSpectralEngine engine(kRate);
    engine.StartLearning();
    // One engine runs through the three calls, so their order matters. It learns noise of RMS 40,
    // must keep that profile while the noise is 20 dB louder, and after StopLearning has two
    // seconds to reach the new level.
    EXPECT_NEAR(ProfileErrorDb(engine, 40, 5, 40), 0.0, 2.0);
    EXPECT_NEAR(ProfileErrorDb(engine, 400, 1, 40), 0.0, 2.0);
    engine.StopLearning();
    EXPECT_NEAR(ProfileErrorDb(engine, 400, 2, 400), 0.0, 2.0);
}

}  // namespace
}  // namespace sonavex::test
