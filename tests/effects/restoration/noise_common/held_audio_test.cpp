/*
 * Runs the same set of checks over two effects that learn a noise profile, driven by a small
 * table. Recipes cover whole runs, from learning to the finished sound, while opened instances
 * allow control over each block, the room for output and the end switch. The common thread is that
 * no frame may be lost, added or changed by how the audio is cut up, and that a profile can be
 * carried from one instance to another.
 */
#include <gtest/gtest.h>

#include "sonavex/params/de_hiss.h"
#include "sonavex/params/de_noise.h"
#include "tests/effects/restoration/noise_common/noisy_speech.h"

// What de-hiss and de-noise promise alike, as effects that hold audio and end on a switch.

namespace sonavex::test {
namespace {

// The name selects the effect in a recipe. The id and the switch, which is a different parameter
// for each effect, serve the tests that open an instance themselves.
struct ProfileEffect {
    const char* name;
    DSP_ID id;
    uint32_t endSwitch;
};
constexpr ProfileEffect kProfileEffects[] = {
    {"de-hiss", DSP_ID_DEHISS, params::de_hiss::kEndOfStream},
    {"de-noise", DSP_ID_DENOISE, params::de_noise::kLastBlock},
};

TEST(NoiseProfileEffects, ReturnEveryFrameWhateverTheBlocksAndTheRate) {
    // The cases include a single frame, blocks of one frame, and lengths that are no multiple of
    // the block. At 47 Hz the 10 Hz sine still lies below half the rate.
    const struct {
        uint32_t rate;
        std::size_t frames;
        std::size_t blockFrames;
    } cases[] = {{48000, 1, 1}, {48000, 2048, 100}, {48000, 4096, 4096}, {44100, 9001, 1},
                 {47, 300, 7},  {4000, 3000, 81},   {8000, 5000, 333},   {192000, 57343, 16384}};
    for (const ProfileEffect& effect : kProfileEffects) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << effect.name << ' ' << c.rate << ' ' << c.frames);
            const Sound in =
                Stereo(WhiteNoise(0.02, c.frames, 1), Sine(10, 0.3, c.frames, c.rate), c.rate);
            const Sound out = RunRecipe(effect.name, in, {.blockFrames = c.blockFrames}).sound;
            EXPECT_EQ(out.Frames(), c.frames);
            // The output must be bit for bit that of a run in one block.
            EXPECT_TRUE(out == RunRecipe(effect.name, in, {.blockFrames = c.frames}).sound);
        }
    }
}

TEST(NoiseProfileEffects, FlushOnAnEmptyBlockAndHoldBackWhatHasNoRoom) {
    const Sound in = Mono(WhiteNoise(0.1, 7000));
    for (const ProfileEffect& effect : kProfileEffects) {
        SCOPED_TRACE(effect.name);
        auto roomy = Open(effect.id, FloatFormat(kRate, 1), host::Layout::kInterleaved);
        roomy.Set<bool>(effect.endSwitch, true);
        roomy.SetBlockFrames(in.Frames());
        // This instance gets the whole input, the end switch and enough room in one call, which
        // makes it the reference.
        const Signal expected = Stream(roomy, in)[0];

        auto tight = Open(effect.id, FloatFormat(kRate, 1));
        // All 7000 frames go in, but at most 100 can come out.
        Signal out = ProcessOnce(tight.Effect(), in, 100).sound[0];
        tight.Set<bool>(effect.endSwitch, true);
        // The empty blocks offer 8000 frames of room for the 6900 or more still held, so the last
        // calls also show that nothing extra follows the end.
        for (int i = 0; i < 8; ++i)
            out = Concatenate(out, ProcessOnce(tight.Effect(), Mono({}), 1000).sound[0]);
        EXPECT_EQ(out.size(), in.Frames());
        EXPECT_EQ(MaxDifference(out, expected), 0.0);

        ProcessOnce(tight.Effect(), in, 100);
        // A reset must throw away the held audio, not deliver it later.
        tight.Reset();
        EXPECT_EQ(Drain(tight).Frames(), 0u);
    }
}

TEST(NoiseProfileEffects, RemovedPartAndResultAddUpToTheInput) {
    const Signal in = Head(NoisySpeech::Get().noisy, Seconds(2.7));
    for (const ProfileEffect& effect : kProfileEffects) {
        SCOPED_TRACE(effect.name);
        const Signal kept = Apply(effect.name, Mono(in), {"learn=0:1"})[0];
        const Signal removed = Apply(effect.name, Mono(in), {"learn=0:1", "mode=2"})[0];
        // The first 2048 frames are left out because the output fades in there.
        EXPECT_LT(MaxDifference(Slice(Mix(kept, removed), 2048), Slice(in, 2048)), 1e-6);
        // Without this bound an effect that removed nothing would also pass the sum above.
        EXPECT_GT(RmsDb(removed), RmsDb(NoisySpeech::Get().noise) - 6);
    }
}

TEST(NoiseProfileEffects, SavedProfileWorksInANewInstance) {
    const Signal left = Head(NoisySpeech::Get().noisy, Seconds(2.7));
    // The second channel is 14 dB quieter, so its profile differs and mixing up the channels would
    // show.
    const Sound in = Stereo(left, Scaled(left, 0.2));
    for (const ProfileEffect& effect : kProfileEffects) {
        SCOPED_TRACE(effect.name);
        const Applied learnt = RunRecipe(effect.name, in, {.settings = {"learn=0:1"}});
        const Applied loaded = RunRecipe(effect.name, in, {.record = learnt.record});
        for (std::size_t c = 0; c < 2; ++c) EXPECT_GT(SnrDb(learnt.sound[c], loaded.sound[c]), 60);

        // A record that is cut short must be refused as a whole rather than loaded in part.
        const std::vector cut(learnt.record.begin(), learnt.record.end() - 4);
        EXPECT_THROW(RunRecipe(effect.name, in, {.record = cut}), host::Error);
    }
}

TEST(NoiseProfileEffects, LearnSamplesThatAreNotFiniteAsZero) {
    const Signal noise = WhiteNoise(0.01, Seconds(0.7));
    for (const ProfileEffect& effect : kProfileEffects) {
        // The range to learn from reaches beyond the 0.7 seconds of noise, so the profile comes
        // from all of it.
        const host::Request request{.settings = {"learn=0:1"}};
        // One NaN added to a sum would ruin that bin, so the two records have to be identical.
        EXPECT_TRUE(RunRecipe(effect.name, Mono(Spoiled(noise, false)), request).record ==
                    RunRecipe(effect.name, Mono(Spoiled(noise, true)), request).record)
            << effect.name;
    }
}

TEST(NoiseProfileEffects, RefuseAllButFloatOf32BitsAndThenStayUnusable) {
    AudioFormat narrow = FloatFormat(kRate, 1);
    narrow.wBitsPerSample = 16;
    // Brings the dependent fields in line with 16 bits, so that the sample width is the one thing
    // to refuse.
    UpdateDerivedFields(narrow);
    for (const ProfileEffect& effect : kProfileEffects) {
        // Besides the narrow float there are integer samples, nine channels and an absurd rate.
        for (const AudioFormat& format :
             {narrow, PcmFormat(kRate, 1, 16), FloatFormat(kRate, 9), FloatFormat(UINT32_MAX, 1)}) {
            auto driver = Open(effect.id, FloatFormat(kRate, 1));
            EXPECT_EQ(TryFormat(driver.Effect(), format), E_INVALIDARG);
            // The instance had a valid format when it was opened. After the refusal it must not go
            // on working with that old one.
            EXPECT_EQ(ProcessOnce(driver.Effect(), Mono(Signal(4)), 4).result, E_FAIL);
        }
    }
}

}  // namespace
}  // namespace sonavex::test
