/*
 * Checks how effects that rely on companion modules live inside the library: loading, failing and
 * unloading with those modules, and processing whatever the block size, input or buffer
 * arrangement. The table kHosted ties each effect to the modules it needs and to settings, and
 * most cases loop over it. Cases about loading work on separate sets of files, so that modules
 * already in the process do not count.
 */
#include <algorithm>
#include <bit>
#include <filesystem>

#include "tests/siblings/support.h"

namespace sonavex::test {
namespace {

const std::vector<std::string> kCompanions = {"KvAudFx.ax", "kvauts.ax", "kvvb.ax", "KvAuNorm.dll",
                                              "leveler.dll"};

struct Hosted {
    std::string_view name;
    std::vector<std::string> needs;
    // The default lets table rows without settings end after needs.
    std::vector<std::string> settings = {};

    DSP_ID Id() const { return host::FindEffect(name).id; }
};

const Hosted kHosted[] = {
    {"equaliser", {"KvAudFx.ax"}, {"preset=8"}},
    {"room-reverb", {"KvAudFx.ax"}, {"preset=1"}},
    {"telephone-voice", {"KvAudFx.ax"}},
    {"radio-voice", {"KvAudFx.ax"}},
    {"voice-removal", {"KvAudFx.ax"}},
    {"upmix", {"KvAudFx.ax"}, {"channels=8"}},
    {"eq-echo", {"KvAudFx.ax"}, {"preset=1"}},
    {"time-stretch", {"kvauts.ax"}, {"speed=0.8"}},
    {"volume-leveler", {"kvvb.ax"}, {"amount=-1"}},
    {"normalise", {"kvvb.ax", "KvAuNorm.dll"}},
    {"leveler", {"kvvb.ax", "leveler.dll"}},
};

TEST(Companions, AMissingModuleFailsItsOwnEffectsOnly) {
    for (const std::string& missing : kCompanions) {
        std::vector<std::string> present = kCompanions;
        std::erase(present, missing);
        const IsolatedLibrary library(present);
        for (const Hosted& hosted : kHosted) {
            SCOPED_TRACE(std::string(hosted.name) + " without " + missing);
            // Creation succeeds even without the module; the failure first shows when a format is
            // set, a block is processed or the effect is reset.
            const HRESULT expected = std::ranges::count(hosted.needs, missing) ? E_FAIL : S_OK;
            const auto effect = library->CreateEffect(hosted.Id());
            EXPECT_EQ(TryFormat(*effect, FloatFormat(8000, 2)), expected);
            EXPECT_EQ(ProcessOnce(*effect, Noise(2, 10), 10).result, expected);
            EXPECT_EQ(effect->Reset(), expected);
            // The results are ignored on purpose: reading any parameter just must not crash while
            // the module is missing.
            for (uint32_t index = 0; index < 15; ++index) {
                uint64_t value[2] = {};
                effect->GetParam(index, value);
            }
        }
    }
}

TEST(Companions, UnloadWithTheirLastEffectAndLetTheLibraryUnload) {
    const ScratchFolder folder;
    const std::filesystem::path built = host::DefaultLibraryFile();
    const std::filesystem::path module = folder / built.filename();
    // IsLoaded goes by path, so fresh copies keep modules that other tests loaded out of the
    // count.
    std::filesystem::copy_file(built, module);
    for (const std::string& name : kCompanions)
        std::filesystem::copy_file(built.parent_path() / name, folder / name);
    const auto loadedCompanions = [&] {
        return std::ranges::count_if(kCompanions,
                                     [&](const auto& name) { return IsLoaded(folder / name); });
    };
    {
        const host::Library library(module);
        // Declared after the library, so that effects still alive when the scope is left are
        // destroyed before it.
        std::vector<std::unique_ptr<IEffectInstance>> effects;
        for (const Hosted& hosted : kHosted) {
            effects.push_back(library.CreateEffect(hosted.Id()));
            TryFormat(*effects.back(), FloatFormat(8000, 2));
            EXPECT_EQ(ProcessOnce(*effects.back(), Noise(2, 100), 100).result, S_OK);
        }
        EXPECT_EQ(loadedCompanions(), 5);
        effects.clear();
        EXPECT_EQ(loadedCompanions(), 0);
    }
    EXPECT_FALSE(IsLoaded(module));
}

TEST(HostedEffects, TheBlockSizeDoesNotShow) {
    const Sound in = Music(Seconds(1.5, 8000), 8000);
    for (const Hosted& hosted : kHosted) {
        const Sound usual = Apply(hosted.name, in, hosted.settings);
        // Proves that the effect changes the sound, or the comparisons below would mean little.
        // Upmix passes channel 0 through untouched, so its centre is checked instead.
        EXPECT_LT(SnrDb(in[0], usual[hosted.name == "upmix" ? 2 : 0]), 40.0) << hosted.name;
        // The two extremes: single frames, and the whole clip of 1.5 s at 8000 Hz in one block.
        for (const std::size_t frames : {1, 12000}) {
            EXPECT_EQ(
                RunRecipe(hosted.name, in, {.settings = hosted.settings, .blockFrames = frames})
                    .sound,
                usual)
                << hosted.name << ' ' << frames;
        }
    }
}

TEST(HostedEffects, SurviveBrokenSamplesAndRefuseAbsurdRates) {
    Sound in = Noise(2, Seconds(3, 8000), 0.1, 8000);
    // The last value is finite, but squaring it overflows a float, so testing for NaN and infinity
    // alone would not catch it.
    std::ranges::copy(std::initializer_list<float>{NAN, INFINITY, -3e38f}, &in.channels[0][100]);
    for (const Hosted& hosted : kHosted) {
        const Sound out = Apply(hosted.name, in, hosted.settings);
        EXPECT_TRUE(AllFinite(Slice(out[0], 1000))) << hosted.name;
        const auto effect = TheLibrary().CreateEffect(hosted.Id());
        for (const uint32_t rate : {1u, 100u, UINT32_MAX})
            EXPECT_TRUE(Failed(TryFormat(*effect, FloatFormat(rate, 2)))) << hosted.name;
    }
}

TEST(HostedEffects, WorkInPlaceWithExactlyTheRoomTheyFill) {
    const struct {
        DSP_ID id;
        // Parameter index and raw 32-bit value; the float speed travels as its bit pattern.
        std::vector<std::pair<uint32_t, uint32_t>> settings;
        uint32_t outChannels = 1;
    } cases[] = {
        {DSP_ID_EQUALISER, {{0, 8}}},
        {DSP_ID_ROOM_REVERB, {{4, 1}}},
        {DSP_ID_VOICE_REMOVAL, {}},
        {DSP_ID_UPMIX, {{0, 6}}, 6},
        {DSP_ID_LOUDNESS_NORMALISATION, {{0, 1}}},
        {DSP_ID_TIME_STRETCH, {{1, 0}, {0, std::bit_cast<uint32_t>(0.5f)}}},
    };
    const Sound in = Noise(1, 4800);
    const host::Clip block = ToClip(in, 16);
    for (const auto& c : cases) {
        const auto open = [&] {
            auto effect = Open(c.id, block.Format(), kInterleaved);
            for (const auto& [index, value] : c.settings) effect.Set<uint32_t>(index, value);
            effect.ExpectOutput(PcmFormat(kRate, c.outChannels, 16));
            return effect;
        };
        auto reference = open();
        const host::Clip expected = ToClip(Stream(reference, in), 16);
        // The output size is taken from a reference run because it can differ from the input: 9600
        // bytes of mono become 57600 with six channels, and time stretching changes the length.
        const std::size_t room = expected.Bytes().size();
        const auto effect = open();
        // One byte too few must be refused before any input is consumed, since the same instance
        // then has to match a fresh one exactly.
        EXPECT_EQ(ProcessInPlace(effect.Effect(), block.Bytes(), room - 1).result, E_INVALIDARG);
        EXPECT_TRUE(std::ranges::equal(ProcessInPlace(effect.Effect(), block.Bytes(), room).bytes,
                                       expected.Bytes()))
            << c.id;
    }
}

TEST(HostedEffects, ResetForgetsTheSignal) {
    const std::pair<DSP_ID, uint32_t> presetIndices[] = {
        {DSP_ID_EQUALISER, 0}, {DSP_ID_ROOM_REVERB, 4}, {DSP_ID_EQ_ECHO, 0}};
    const Sound in = Noise(2, Seconds(0.3));
    for (const auto& [id, index] : presetIndices) {
        auto effect = Open(id, FloatFormat(kRate, 2));
        effect.Set<uint32_t>(index, 2);
        const Sound first = Stream(effect, in);
        // The second pass must differ because the effect still carries the end of the first;
        // without that, the check after Reset would prove nothing. Reset clears the signal but
        // keeps the preset, which is set just once.
        EXPECT_NE(Stream(effect, in), first) << id;
        effect.Reset();
        EXPECT_EQ(Stream(effect, in), first) << id;
    }
}

}  // namespace
}  // namespace sonavex::test
