/*
 * Exercises the ambience effect in its learn, fill and generate modes, and the profile that links
 * them. Learning turns a stream into levels and spreads per bin plus a list of tones; Saved reads
 * that profile back as a Block and Load hands one in, where it is fitted to the stream's channels
 * and rate. Learning produces no audio, and its profile is read after Reset or a last block has
 * ended the pass. The AmbienceFiles tests cover learning that spills to temporary files when the
 * memory budget is too small.
 */
#include "sonavex/params/ambiance_match.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "effects/dynamics/ambiance_match/tone_bank.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::ambiance_match;
namespace fs = std::filesystem;

/// A profile block: the header and then pairs of floats.
struct Block {
    ProfileHeader header;
    Signal values;

    std::vector<uint8_t> Bytes() const {
        // Packed without gaps, because SetParam is given a bare pointer and has to find the values
        // right behind the header.
        std::vector<uint8_t> bytes(sizeof(header) + values.size() * sizeof(float));
        std::memcpy(bytes.data(), &header, sizeof(header));
        std::memcpy(&bytes[sizeof(header)], values.data(), values.size() * sizeof(float));
        return bytes;
    }
    // Each channel holds its bins and then its tones, two floats apiece. A bin index of
    // header.bins or more therefore reaches a tone, whose first float is its frequency.
    float Level(std::size_t channel, std::size_t bin) const {
        return values[2 * (channel * (header.bins + header.tones) + bin)];
    }
};

/// Every level and spread of channel c is c + 1.
Block NumberedChannels(uint32_t channels, uint32_t rate = kRate, uint32_t bins = kProfileBins) {
    Block block{{0, channels, rate, bins, 0}};
    // resize fills just the elements it adds, so each round appends one channel's worth of c + 1
    // and leaves earlier channels alone.
    for (uint32_t c = 0; c < channels; ++c) block.values.resize(2 * (c + 1) * bins, c + 1.0f);
    return block;
}

HRESULT Load(host::EffectDriver& effect, const Block& block) {
    return effect.Effect().SetParam(kProfile, block.Bytes().data());
}

Block Saved(host::EffectDriver& effect) {
    // The size depends on the profile's tones, so it is asked for anew on each call.
    Signal words(effect.Get<uint32_t>(kProfileSize) / sizeof(float));
    effect.GetRecord(kProfile, words.data());
    Block block{{}, Signal(words.begin() + sizeof(ProfileHeader) / sizeof(float), words.end())};
    std::memcpy(&block.header, words.data(), sizeof(ProfileHeader));
    return block;
}

host::EffectDriver OpenIn(Mode mode, uint32_t channels = 1) {
    auto effect = Open(DSP_ID_AMBIANCE_MATCH, FloatFormat(kRate, channels));
    effect.Set<Mode>(kMode, mode);
    return effect;
}

/// Noise that falls by 19 dB towards the top of the band.
Signal Room(std::size_t frames, uint32_t seed = 1) {
    const Signal noise = WhiteNoise(0.002, frames, seed);
    // Adding 0.8 of the previous sample gives a gain of 1.8 at the bottom and 0.2 at the top, a
    // ratio of 9 or 19 dB.
    return Mix(noise, Concatenate(Signal(1), noise), 0.8);
}

TEST(AmbienceMatch, FillsGapsWithTheRoomsSpectrumAndKeepsTheProgramme) {
    const Signal room = Room(Seconds(3));
    host::Clip reference = ToClip(Mono(room));
    const Signal loud = WhiteNoise(0.2, Seconds(0.5), 2);
    // The odd 123 samples keep the length from being a whole number of hops, so the tail has to
    // come out complete as well.
    const Sound programme = Mono(Concatenate(loud, Signal(Seconds(3) + 123)));
    const Applied filled = RunRecipe("ambience-match", programme, {.reference = &reference});

    ASSERT_EQ(filled.sound.Frames(), programme.Frames());
    EXPECT_GT(SnrDb(Slice(loud, 2048, 18000), Slice(filled.sound[0], 2048)), 35.0);
    // Starts 0.2 s after the loud part ends, clear of the transition.
    const SignalView gap = Slice(filled.sound[0], Seconds(0.7));
    for (const double lowHz : {300, 4000, 12000, 21000}) {
        // The same offset is expected in each band, which shows that the fill keeps the shape of
        // the room's spectrum and not just its total level.
        EXPECT_NEAR(BandLevelDb(gap, lowHz, lowHz + 2000) - BandLevelDb(room, lowHz, lowHz + 2000),
                    -4.3, 0.5);
    }

    // The record from the first run carries the learnt profile, so this run needs no reference
    // clip.
    const host::Request generate{.settings = {"mode=2", "gain=6"}, .record = filled.record};
    EXPECT_NEAR(RmsDb(RunRecipe("ambience-match", programme, generate).sound[0]), RmsDb(gap) + 6,
                0.3);
}

TEST(AmbienceMatch, TurnsHumIntoAToneThatTheNextProfileRemoves) {
    Signal hum = Mix(Room(Seconds(3)), Sine(240, 0.05, Seconds(3)));
    // One bad sample must not spread into the learnt averages.
    hum.front() = NAN;
    auto effect = OpenIn(Mode::kLearn, 2);
    EXPECT_EQ(Stream(effect, Stereo(Room(Seconds(3), 2), hum)).Frames(), 0);
    effect.Reset();
    const Block learnt = Saved(effect);
    ASSERT_EQ(learnt.header.tones, 1);
    EXPECT_TRUE(AllFinite(learnt.values));
    EXPECT_EQ(learnt.Level(0, kProfileBins), 0.0f) << "an unused tone";
    // Bins are 48000/4096 = 11.72 Hz apart, so 240 Hz falls at 20.48; bin 20 lies at 234.4 Hz and
    // is stored as 234.
    EXPECT_EQ(learnt.Level(1, kProfileBins), 234.0f) << "the nearest bin below";
    EXPECT_EQ(learnt.Level(1, 20), kToneLevel);

    const Sound silence = Stereo(Signal(Seconds(1)), Signal(Seconds(1)));
    // More learning in the same format must leave the finished profile as it is, even when the new
    // material is silence.
    Stream(effect, silence);
    effect.Reset();
    EXPECT_EQ(Saved(effect).values, learnt.values) << "one learning pass for each format";

    effect.Set<Mode>(kMode, Mode::kGenerate);
    const Sound generated = Stream(effect, silence);
    EXPECT_NEAR(ToneAmplitude(generated[1], 234), 0.05, 0.005);
    EXPECT_LT(ToneAmplitude(generated[0], 234), 0.001);
    // A mono profile without tones replaces the learnt one in both channels, and the tone must
    // stop with it.
    ASSERT_EQ(Load(effect, NumberedChannels(1)), S_OK);
    EXPECT_EQ(Saved(effect).header.tones, 0);
    EXPECT_LT(ToneAmplitude(Stream(effect, silence)[1], 234), 0.003);
}

TEST(AmbienceMatch, TonesAreCleanAfterTenMinutes) {
    // 14250 hops of 2048 samples are 608 s, a whole number of cycles at 1000 Hz. The loop runs one
    // hop more, so the tone must continue as a sine that is one hop old.
    constexpr std::size_t kHops = 14250;  // a whole number of seconds
    const ambiance::Tone silent[] = {{0, 1.0f}};
    const ambiance::Tone audible[] = {{1000, 0.5f}};
    ambiance::ToneBank bank(kRate);
    Signal hop(ambiance::kHop);
    for (std::size_t i = 0; i <= kHops; ++i) bank.AddHop(silent, 1.0f, hop);
    bank.AddHop(audible, 1.0f, hop);
    // Phase kept as a float time in seconds would fail here: near 608 s its steps are 61
    // microseconds, 6% of a cycle.
    EXPECT_GT(SnrDb(Slice(Sine(1000, 0.5, 2 * hop.size()), hop.size()), hop), 110.0);
}

TEST(AmbienceMatch, WithoutAProfileGivesTheInputBackInWholeHopsAsRoomAllows) {
    auto driver = OpenIn(Mode::kFill);
    IEffectInstance& effect = driver.Effect();
    EXPECT_EQ(Peak(Saved(driver).values), 0.0);
    const Signal in = WhiteNoise(0.1, 7000);
    const auto send = [&](std::size_t first, std::size_t count, std::size_t room) {
        const SignalView part = Slice(in, first, count);
        return ProcessOnce(effect, Mono({part.begin(), part.end()}), room);
    };
    EXPECT_EQ(send(0, 0, 0).result, S_OK);
    // 4095 samples are one short of the 4096 that release the first hop, so no output room is
    // needed yet.
    EXPECT_EQ(send(0, 4095, 0).result, S_OK);
    // A refused call must consume nothing: the same sample is sent again below and then completes
    // the hop.
    EXPECT_EQ(send(4095, 1, 2047).result, E_INVALIDARG);
    EXPECT_EQ(send(4095, 1, 2048).sound.Frames(), 2048);
    driver.Set<bool>(kLastBlock, true);
    // The last block owes the rest of the stream, 7000 - 2048 = 4952 samples. The last-block
    // setting has to survive this refusal, as it is not set again for the next call.
    EXPECT_EQ(send(4096, 2904, 4951).result, E_INVALIDARG);
    EXPECT_LT(MaxDifference(send(4096, 2904, 4952).sound[0], Slice(in, 2048)), 1e-6);

    driver.Set<Mode>(kMode, Mode::kGenerate);
    // 7000 samples complete two hops, at 4096 and 6144, so 4096 samples of silence come out.
    EXPECT_EQ(Stream(driver, Mono(in))[0], Signal(4096));
    driver.Set<Mode>(kMode, Mode::kLearn);
    driver.Set<bool>(kLastBlock, true);
    EXPECT_EQ(send(0, 7000, 0).result, S_OK);
    EXPECT_GT(Saved(driver).Level(0, 100), 0.0f);
}

TEST(AmbienceMatch, MapsAProfileToTheStreamsChannels) {
    // A stored channel c reads c + 1, so each expected number names its source. A six-channel
    // profile fills a mono stream from its third channel; eight channels repeat its last two.
    const std::pair<uint32_t, Signal> cases[] = {
        {1, {1, 1, 1}},
        {6, {3}},
        {7, {1}},
        {6, {1, 2}},
        {2, {1, 2, 1}},
        {3, {1, 2, 1, 2}},
        {8, {1, 2, 5, 6}},
        {2, {1, 2, 1, 1, 1, 2}},
        {4, {1, 2, 1, 1, 3, 4}},
        {2, {1, 2, 1, 1, 1, 2, 1, 2}},
        {3, {1, 2, 3, 1, 2, 3, 2, 3}},
        {4, {1, 2, 1, 1, 3, 4, 3, 4}},
        {6, {1, 2, 3, 4, 5, 6, 5, 6}},
    };
    for (const auto& [stored, expected] : cases) {
        auto effect = OpenIn(Mode::kFill, expected.size());
        // 2100 bins are more than the effect keeps, so the bins have to be resampled as well as
        // the channels. Bin 2048 is the top one of the saved profile.
        ASSERT_EQ(Load(effect, NumberedChannels(stored, kRate, 2100)), S_OK);
        const Block saved = Saved(effect);
        for (std::size_t c = 0; c < expected.size(); ++c)
            EXPECT_EQ(saved.Level(c, 2048), expected[c]) << stored << " to " << expected.size();
    }
}

TEST(AmbienceMatch, MovesAProfileToTheStreamsRate) {
    auto effect = OpenIn(Mode::kFill);
    Block block = NumberedChannels(1, 24000);
    block.values[2 * 200] = 7.0f;  // at 1172 Hz
    ASSERT_EQ(Load(effect, block), S_OK);
    const Block higher = Saved(effect);
    EXPECT_NEAR(higher.Level(0, 99), 1 / 0.75, 1e-5);
    // Bin 200 at 24000 Hz and bin 100 at 48000 Hz are the same frequency. Two source bins now
    // share one, so the lone 7 is averaged with a neighbouring 1 to 4.
    EXPECT_NEAR(higher.Level(0, 100), 4 / 0.75, 1e-5);
    // Bin 1025 lies just above 12000 Hz, where a 24000 Hz profile has no content.
    EXPECT_LT(higher.Level(0, 1025), 1e-7);

    block.header.sampleRate = 96000;
    ASSERT_EQ(Load(effect, block), S_OK);
    EXPECT_NEAR(Saved(effect).Level(0, 401), 7 * 0.75, 1e-5);
    EXPECT_NEAR(Saved(effect).Level(0, 2048), 0.75, 1e-5);
}

TEST(AmbienceMatch, RefusesMalformedProfilesAndSettings) {
    auto effect = OpenIn(Mode::kFill);
    const Block good = NumberedChannels(1);
    ASSERT_EQ(Load(effect, good), S_OK);
    // Just a header is passed, so each of these must be refused before any values are read behind
    // it. In the last one, 2049 bins plus the tone count wraps to 0 in 32 bits, which a check on
    // the sum alone would accept.
    for (const ProfileHeader header : {ProfileHeader{0, 0, kRate, 2049, 0},
                                       {0, 9, kRate, 2049, 0},
                                       {0, 1, 0, 2049, 0},
                                       {0, 1, kRate, 2048, 0},
                                       {0, 8, kRate, 2049, 2050},
                                       {0, 1, kRate, 2049, 0u - 2049}}) {
        EXPECT_EQ(effect.Effect().SetParam(kProfile, &header), E_INVALIDARG);
    }
    Block infinite = NumberedChannels(2);
    infinite.values.back() = INFINITY;
    EXPECT_EQ(Load(effect, infinite), E_INVALIDARG);
    // A refused profile must leave the previous one in force, even though the infinite value comes
    // at the very end.
    EXPECT_EQ(Saved(effect).values, good.values);

    // Too large a gain is limited to 6, whereas NaN is refused and leaves the 6 in place.
    effect.Set<float>(kGain, 9);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kGain, NAN), E_INVALIDARG);
    EXPECT_EQ(effect.Get<float>(kGain), 6);
    // The capacity includes the terminator, so this is the longest path that fits.
    const std::wstring longest(kFolderCapacity - 1, L'é');
    effect.SetRecord(kTempFolder, longest.c_str());
    EXPECT_EQ(effect.Effect().SetParam(kTempFolder, (longest + L'x').c_str()), E_INVALIDARG);
    std::vector<wchar_t> folder(kFolderCapacity, L'?');
    effect.GetRecord(kTempFolder, folder.data());
    EXPECT_EQ(folder.data(), longest);
}

/// Learning within a budget, by a process that may hold few files open.
class AmbienceFiles : public testing::Test {
protected:
    static constexpr std::size_t kFrames = 60 * 2048;
    // 60 hops of audio yield 61 entries for each of 2049 bins, at 4 + 2 bytes.
    static constexpr uint64_t kNeededBytes = 61 * 2049 * 6;

    AmbienceFiles() {
        getrlimit(RLIMIT_NOFILE, &m_usualLimit);
        // Lowers just the soft limit; with the hard limit untouched, the destructor can raise it
        // again. The limit applies to the whole process, so it has to be restored.
        const rlimit low{64, m_usualLimit.rlim_max};
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~AmbienceFiles() override { setrlimit(RLIMIT_NOFILE, &m_usualLimit); }

    /// An effect that has been sent all of the room.
    host::EffectDriver Learning(const fs::path& folder, uint64_t budgetBytes) const {
        auto effect = OpenIn(Mode::kLearn);
        effect.SetRecord(kTempFolder, folder.wstring().c_str());
        effect.Set<uint64_t>(kLearnLength, kFrames);
        effect.Set<uint64_t>(kMemoryBudget, budgetBytes);
        Stream(effect, m_room);
        return effect;
    }
    // Takes the effect by value, so that it is destroyed on return and lets go of its folder.
    static Signal Finished(host::EffectDriver effect) {
        effect.Reset();
        return Saved(effect).values;
    }

    const ScratchFolder m_folder;

private:
    const Sound m_room = Mono(Mix(Room(kFrames), Sine(1000, 0.01, kFrames)));
    rlimit m_usualLimit{};
};

TEST_F(AmbienceFiles, GiveTheSameProfileAsMemoryAndFollowNoLink) {
    // One byte more than needed keeps the pass in memory; the failure test below shows that
    // exactly kNeededBytes already goes to files.
    const Signal inMemory = Finished(Learning(m_folder.Path(), kNeededBytes + 1));
    // A folder that does not exist must cost nothing but memory: learning still gives the same
    // profile.
    EXPECT_EQ(Finished(Learning(m_folder / "missing", 1)), inMemory);
    EXPECT_EQ(CountEntries(m_folder.Path()), 0);

    std::ofstream(m_folder / "victim") << "untouched";
    // The link sits on a name the effect will use. It must be replaced by a new file, not written
    // through to the victim.
    fs::create_symlink(m_folder / "victim", m_folder / "0_7_m.tmp");
    // Room for 25 of the 61 hops, so the data reaches the files in several rounds.
    auto inFiles = Learning(m_folder.Path(), 25 * 2049 * 6);
    EXPECT_EQ(Finished(Learning(m_folder.Path(), 1)), inMemory) << "while the folder is taken";
    EXPECT_EQ(Finished(std::move(inFiles)), inMemory);

    EXPECT_EQ(ReadFile(m_folder / "victim"), "untouched");
    // Two files for each bin, plus the victim. That is far more than the 64 the process may hold
    // open, so they cannot all stay open during the pass.
    EXPECT_EQ(CountEntries(m_folder.Path()), 2 * 2049 + 1);
    EXPECT_EQ(fs::file_size(m_folder / "0_7_m.tmp"), 61 * 4);
    EXPECT_EQ(fs::file_size(m_folder / "0_2048_p.tmp"), 61 * 2);
    // symlink_status looks at the entry itself, so a link left in place would show its own
    // permissions here.
    EXPECT_EQ(fs::symlink_status(m_folder / "0_7_m.tmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AmbienceFiles, ThatFailEndThePassInAnErrorWithNothingLearnt) {
    auto effect = Learning(m_folder.Path(), kNeededBytes);
    std::ofstream(m_folder / "victim") << "untouched";
    ASSERT_TRUE(fs::remove(m_folder / "0_2000_p.tmp"));
    // Swapped after the audio was written but before the pass ends, so the fault has to be found
    // when the files are read back.
    fs::create_symlink(m_folder / "victim", m_folder / "0_2000_p.tmp");

    effect.Set<bool>(kLastBlock, true);
    // An empty last block ends the pass, and reports the error that Reset has no result to carry.
    EXPECT_EQ(ProcessOnce(effect.Effect(), Mono({}), 0).result, E_FAIL);
    EXPECT_EQ(Peak(Saved(effect).values), 0.0);
    EXPECT_EQ(ReadFile(m_folder / "victim"), "untouched");
}

}  // namespace
}  // namespace sonavex::test
