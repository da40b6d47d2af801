/*
 * Tests noise reduction by its results on noisy speech and by the noise profile it learns, stores
 * and loads. A profile travels as a record, a header followed by one level in dB for each bin of
 * each channel, and the helpers here read such records or build them. Learning and applying are
 * modes of the same instance, so tests switch between them without reopening it. The last tests
 * run the engine and its gain rule without the effect around them.
 */
#include "sonavex/params/de_noise.h"

#include <gmock/gmock.h>

#include <cstring>
#include <numbers>
#include <numeric>

#include "effects/restoration/de_noise/noise_reduction_engine.h"
#include "tests/effects/restoration/noise_common/noisy_speech.h"

namespace sonavex::test {
namespace {

using namespace params::de_noise;

// The record is read into a buffer of floats, so the header is skipped as a number of floats.
constexpr std::size_t kHeaderFloats = sizeof(NoiseProfileRecord) / sizeof(float);

Signal ProfileLevels(host::EffectDriver& effect) {
    // The size depends on the format, so it is asked for before the buffer is made.
    Signal record(effect.Get<uint32_t>(kProfileSize) / sizeof(float));
    effect.GetRecord(kProfile, record.data());
    return {record.begin() + kHeaderFloats, record.end()};
}

/// Loads a record from an odd address.
HRESULT TryProfile(host::EffectDriver& effect, uint32_t channels, uint32_t bins,
                   const Signal& levels) {
    const NoiseProfileRecord header{0, channels, 1, bins};
    // The spare first byte shifts the record to index 1. Header and levels are therefore copied
    // bytewise, and the effect cannot count on aligned fields.
    std::vector<uint8_t> record(1 + sizeof(header) + levels.size() * sizeof(float));
    std::memcpy(&record[1], &header, sizeof(header));
    std::memcpy(&record[1 + sizeof(header)], levels.data(), levels.size() * sizeof(float));
    return effect.Effect().SetParam(kProfile, &record[1]);
}

TEST(DeNoise, CleansSpeechAfterLearning) {
    const NoisySpeech& material = NoisySpeech::Get();
    EXPECT_GT(material.QualityDb(Apply("de-noise", Mono(material.noisy), {"learn=0:2"})[0]), 22.5);
}

TEST(DeNoise, LevelsSetWhatIsLeftOfTheNoise) {
    const Signal noise = Head(NoisySpeech::Get().noise, Seconds(2));
    // Less strength leaves more of the noise, while a higher floor setting leaves less: going from
    // 3 to 5 takes the change from -7.8 to -27.3 dB.
    const struct {
        const char* strength;
        const char* floor;
        double changeDb;
    } cases[] = {{"strength=3", "floor=3", -10.6},
                 {"strength=1", "floor=3", -7.8},
                 {"strength=1", "floor=5", -27.3}};
    for (const auto& c : cases) {
        const Signal out = Apply("de-noise", Mono(noise), {c.strength, c.floor})[0];
        EXPECT_NEAR(RmsDb(out) - RmsDb(noise), c.changeDb, 0.7) << c.strength << ' ' << c.floor;
    }
}

TEST(DeNoise, LearnsTheNoiseUnderAnInterruptedToneAndFollowsItsRise) {
    auto effect = Open(DSP_ID_DENOISE, FloatFormat(kRate, 1));
    effect.Set<uint32_t>(kMode, kLearn);
    for (const double rms : {0.001, 0.004}) {
        Signal in = WhiteNoise(rms, Seconds(3.5));
        const Signal tone = Buzz(200, 0.2, in.size());
        // The tone sounds for the first 8000 of every 24000 samples, so the noise is heard alone
        // two thirds of the time. The learnt level has to come from those gaps.
        for (std::size_t i = 0; i < in.size(); ++i) in[i] += i % 24000 < 8000 ? tone[i] : 0.0f;
        // Learning swallows its input and gives no audio back. The second, louder round continues
        // on the same instance, so the profile has to climb by 12 dB.
        EXPECT_EQ(Stream(effect, Mono(in)).Frames(), 0u);

        // White noise has the power rms^2 x sum(w^2) in each bin; 0 dB is sum(w).
        const double expectedDb = 20 * std::log10(rms * std::sqrt(0.3974 / 1024) / 0.54);
        const Signal levels = ProfileLevels(effect);
        EXPECT_NEAR(std::reduce(levels.begin(), levels.end()) / levels.size(), expectedDb, 1.5);
    }
}

TEST(DeNoise, WithoutNoiseInItsProfileOnlyFadesTheFirstHopIn) {
    auto effect = Open(DSP_ID_DENOISE, FloatFormat(kRate, 1));
    effect.Set<uint32_t>(kMode, kLearn);
    Stream(effect, Mono(Signal(Seconds(0.5))));
    // -200 dB is the lowest level of a profile and stands for no noise at all.
    EXPECT_THAT(ProfileLevels(effect), testing::Each(-200.0f));

    effect.Set<uint32_t>(kMode, kApply);
    const Signal in = WhiteNoise(0.1, 4096);
    // Without a flush the last hop of 512 frames stays inside: 4096 - 512 = 3584.
    Signal expected = Head(in, 3584);
    const auto squared = [](double n) {
        return std::pow(0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / 1023), 2);
    };
    // The first hop lies under one frame instead of two, yet is divided by the squared windows of
    // both. The first sample gets about 0.0064 / 1.0064, and by the end of the hop the factor is
    // almost 1.
    for (int i = 0; i < 512; ++i) expected[i] *= squared(i) / (squared(i) + squared(i + 512));
    EXPECT_LT(MaxDifference(Stream(effect, Mono(in))[0], expected), 1e-7);
}

TEST(DeNoise, MapsARecordsChannelsWithoutReadingPastIt) {
    // Each list names the record channel that feeds each channel of the stream. Eight into four
    // takes 0, 1, 4 and 5. A record of five has no channel 5, so the last one falls back to
    // channel 0.
    const struct {
        uint32_t recordChannels;
        std::vector<int> sources;
    } cases[] = {{1, {0, 0}},
                 {6, {2}},
                 {4, {0}},
                 {8, {0, 1, 4, 5}},
                 {5, {0, 1, 4, 0}},
                 {2, {0, 1, 0}},
                 {3, {0, 1, 0, 1}},
                 {2, {0, 1, 0, 0, 0, 1}},
                 {3, {0, 1, 0, 0, 2, 0}},
                 {4, {0, 1, 0, 0, 2, 3, 2, 3}},
                 {6, {0, 1, 2, 3, 4, 5, 4, 5}},
                 {3, {0, 1, 2, 0, 1, 2, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordChannels << " into " << c.sources.size());
        auto effect = Open(DSP_ID_DENOISE, FloatFormat(8000, c.sources.size()));
        Signal record;
        // Record channel c holds the level -10 x c in its first bin, which reveals the source, and
        // NaN in its second.
        for (uint32_t channel = 0; channel < c.recordChannels; ++channel)
            record.insert(record.end(), {-10.0f * channel, NAN});
        ASSERT_EQ(TryProfile(effect, c.recordChannels, 2, record), S_OK);
        // The refused channel counts must leave the profile loaded before them intact, as it is
        // read back below.
        for (const uint32_t bad : {0, 9})
            EXPECT_EQ(TryProfile(effect, bad, 2, record), E_INVALIDARG);

        const Signal levels = ProfileLevels(effect);
        // At 8000 Hz a channel has 129 bins, but the record supplies two. The NaN and the 127 bins
        // that the record lacks must all read as -200 dB.
        ASSERT_EQ(levels.size(), 129 * c.sources.size());
        for (std::size_t channel = 0; channel < c.sources.size(); ++channel) {
            EXPECT_NEAR(levels[129 * channel], -10.0 * c.sources[channel], 1e-4);
            EXPECT_THAT(Head(Slice(levels, 129 * channel + 1), 128), testing::Each(-200.0f));
        }
    }
}

TEST(DeNoise, TakesLevelsBeforeAFormatAndAdvertisesRoomForAFlush) {
    host::EffectDriver effect(TheLibrary().CreateEffect(DSP_ID_DENOISE), host::Layout::kPlanar);
    // The value is far above the range, and its low 16 bits alone would be 9. It has to read back
    // as 5, as the floor of 0 reads back as 1.
    effect.Set<int32_t>(kStrength, 0x10009);
    effect.Set<int32_t>(kFloor, 0);
    effect.Set<bool>(kLastBlock, true);
    // Before a format is set there is no bin layout to load a profile into. The profile size can
    // be read but not written.
    EXPECT_EQ(TryProfile(effect, 1, 1, {0.0f}), E_FAIL);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kProfileSize, 0), E_INVALIDARG);

    // The first term is 20 ms of audio, the second the room for a flush. A frame takes 8 bytes,
    // two channels of 4 bytes each.
    for (const auto& [rate, roomFrames] : {std::pair{4000u, 80u + 256}, {44100u, 882u + 1764}}) {
        effect.SetFormat(FloatFormat(rate, 2));
        BufferInfo info{};
        effect.Effect().GetBufferInfo(&info);
        EXPECT_EQ(info.outBytes, roomFrames * 8);
    }
    EXPECT_EQ(effect.Get<int32_t>(kStrength), 5);
    EXPECT_EQ(effect.Get<int32_t>(kFloor), 1);
    // Setting a format clears the end switch but keeps the levels chosen before it.
    EXPECT_FALSE(effect.Get<bool>(kLastBlock));
    // At 44100 Hz this is a header of 16 bytes and 2 x 513 levels of 4 bytes.
    EXPECT_EQ(effect.Get<uint32_t>(kProfileSize), 4120u);
}

TEST(DeNoiseEngine, AdaptiveModeNeedsNoLearningPass) {
    const NoisySpeech& material = NoisySpeech::Get();
    denoise::CNoiseReductionEngine engine(kRate, denoise::HopForFrameStep(kRate));
    engine.SetMode(denoise::CNoiseReductionEngine::Mode::kAdaptive);
    SampleQueue out;
    engine.Process(material.noisy, out);
    // The bound is 3 dB lower than the one for speech cleaned with a learnt profile.
    EXPECT_GT(material.QualityDb(out.View()), 19.5);
}

TEST(DeNoiseEngine, SubtractionRuleMatchesItsClosedForms) {
    // The frame is more than 20 dB above the noise, so there is no over-subtraction.
    const std::vector<double> power{1e6, 4.0, 1.0}, noise{1.0, 1.0, 1.0};
    // The first rule gives 1 - sqrt(noise / power), so 1 - 1/2 = 0.5 for the second bin, and no
    // less than sqrt(0.01) = 0.1. The second gives sqrt(1 - noise / power). The third makes a
    // mask: gains above 0.4 become 1 and the rest 0.25.
    const struct {
        denoise::SubtractionRule rule;
        std::vector<double> gains;
    } cases[] = {{{.powerFloor = 0.01}, {0.999, 0.5, 0.1}},
                 {{.powerFloor = 0.01, .domain = 2}, {1.0, std::sqrt(0.75), 0.1}},
                 {{.maskThreshold = 0.4, .inputMix = 0.25}, {1.0, 1.0, 0.25}}};
    for (const auto& c : cases) {
        std::vector<double> gains(3);
        c.rule.ComputeGains(power, noise, gains);
        EXPECT_THAT(gains, testing::Pointwise(testing::DoubleNear(1e-6), c.gains));
    }
}

}  // namespace
}  // namespace sonavex::test
