/*
 * Drives the remix effect from outside, through its parameters, and checks plans, stored analyses,
 * refusals, formats and threading. Audio is streamed in, Reset closes the pass, and the outcome is
 * read back as a plan of segments or as a byte record that another instance can load. Most tests
 * of plans share one song and one analysed effect, both built on first use, because an analysis is
 * slow compared with a plan. The record helpers read and patch fields by byte offset, so they
 * depend on the layout of the exported record.
 */
#include "sonavex/params/remix.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "tests/effects/music/remix_song.h"
#include "tests/support/hosting.h"

namespace sonavex::params::remix {

// It must stand in the namespace of RemixSegment: comparing two vectors looks the operator up from
// inside std, where only the namespace of the argument leads to it.
bool operator==(const RemixSegment& a, const RemixSegment& b) {
    return a.start == b.start && a.length == b.length;
}

}  // namespace sonavex::params::remix

namespace sonavex::test {
namespace {

using namespace params::remix;
using Plan = std::vector<RemixSegment>;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSongRate = 48000;
constexpr int64_t kHop = 3840;  // of the analysis at 48 kHz: 80 ms

const Sound& Song() {
    static const Sound song = StructuredSong(kSongRate);
    return song;
}

// Copies the samples, since a slice is a view into the channel of the other sound.
Sound Head(const Sound& sound, std::size_t frames) {
    Sound head{sound.rate};
    for (const Signal& channel : sound.channels) {
        const SignalView kept = Slice(channel, 0, frames);
        head.channels.emplace_back(kept.begin(), kept.end());
    }
    return head;
}

/// One pass with the end of the input announced, ended by Reset.
void AnalysePass(host::EffectDriver& effect, const Sound& sound, std::size_t blockFrames = 0) {
    host::Clip source = ToClip(sound);
    host::DiscardingSink nowhere;
    effect.SetBlockFrames(blockFrames);
    effect.Stream(source, nowhere, {}, [&] { effect.Set<bool>(kEndOfInput, true); });
    // Callers read the plan or the record only after this call has closed the pass.
    effect.Reset();
}

// Shared by several tests, so none may stream into it or load a record. Its target and variation
// are whatever the last caller left, which is harmless because PlanFor sets both each time.
host::EffectDriver& AnalysedSong() {
    static host::EffectDriver effect = [] {
        host::EffectDriver opened = Open(DSP_ID_REMIX, FloatFormat(kSongRate, 2));
        AnalysePass(opened, Song());
        return opened;
    }();
    return effect;
}

// The settings go in before the count is read, because the plan depends on them; the count then
// sizes the buffer that the segments are written to. An empty plan has no buffer to pass, so that
// read is skipped.
Plan PlanFor(host::EffectDriver& effect, float targetSeconds, uint32_t variation = 0) {
    effect.Set<float>(kTargetLength, targetSeconds);
    effect.Set<uint32_t>(kVariation, variation);
    Plan plan(effect.Get<uint32_t>(kSegmentCount));
    if (!plan.empty()) effect.GetRecord(kSegments, plan.data());
    return plan;
}

int64_t LengthOf(const Plan& plan) {
    int64_t total = 0;
    for (const RemixSegment& segment : plan) total += segment.length;
    return total;
}

// The size reported can exceed the bytes filled in. The buffer starts as zeros, so room left
// unwritten compares equal between two records.
Bytes RecordOf(host::EffectDriver& effect) {
    Bytes record(effect.Get<uint32_t>(kAnalysisDataSize));
    effect.GetRecord(kAnalysisData, record.data());
    return record;
}

// Copies the bytes because a field may lie at any offset, while a cast pointer would need
// alignment.
int32_t CountAt(const Bytes& record, std::size_t offset) {
    int32_t count = 0;
    std::memcpy(&count, &record.at(offset), sizeof(count));
    return count;
}

/// Where a repeat of the primary list begins in the record.
std::size_t RepeatOffset(std::size_t index) {
    // With the count of the primary list as the index, this gives the place just past that list,
    // where the secondary count lies. For two repeats of 28 bytes that is 20 + 56 = 76.
    return kRecordHeaderBytes + kRecordCountBytes + index * kRepeatBytes;
}

template <typename T>
void Put(Bytes& record, std::size_t offset, T value) {
    // The type decides how many bytes are overwritten, so callers with a plain literal name it
    // explicitly.
    std::memcpy(&record.at(offset), &value, sizeof(value));
}

TEST(Remix, PlansMostTargetsWithinASecondWithItsJoinsOnWholeBeats) {
    host::EffectDriver& effect = AnalysedSong();
    const auto songFrames = static_cast<int64_t>(Song().Frames());
    const auto beat = static_cast<int64_t>(Seconds(kSongBeatSeconds, kSongRate));
    int reached = 0;
    int targets = 0;
    // Thirteen targets, from shorter than the 44 s song to more than three times its length, so
    // plans must both cut and repeat.
    for (float target = 30.0f; target <= 150.0f; target += 10.0f, ++targets) {
        const Plan plan = PlanFor(effect, target);
        ASSERT_FALSE(plan.empty()) << target;
        if (std::abs(static_cast<double>(LengthOf(plan)) / kSongRate - target) <= 1.0) ++reached;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_GE(plan[i].start, 0);
            EXPECT_GE(plan[i].length, 0) << target;
            EXPECT_LE(plan[i].start + plan[i].length, songFrames);
            if (i == 0) continue;
            // A join jumps by whole beats, to the precision of the analysis frames.
            const int64_t jump = plan[i].start - (plan[i - 1].start + plan[i - 1].length);
            // Measures the distance to the nearest whole number of beats, in either direction.
            // With beats of 24000 frames, a jump of -97000 rounds to -4 beats and is 1000 off,
            // within the 3840 allowed.
            const int64_t offBeat = std::abs(jump - std::llround(double(jump) / beat) * beat);
            EXPECT_LE(offBeat, kHop) << target << " s, join " << i;
        }
    }
    // Integer division makes this 13 * 3 / 4 = 9 targets.
    EXPECT_GE(reached, targets * 3 / 4) << "of " << targets;
}

TEST(Remix, TheRecipeWritesTheSongCutToThePlan) {
    const Applied applied = RunRecipe("remix", Song(), {.settings = {"target-length=50"}});
    // The shared effect plans for the same target as the recipe, so its segments tell which
    // samples the recipe must have written.
    const Plan plan = PlanFor(AnalysedSong(), 50.0f);
    Sound expected{kSongRate, {{}, {}}};
    // Where the output leaves one range of the song for another, which it fades over 10 ms.
    std::vector<std::size_t> joins;
    int64_t end = -1;
    for (const RemixSegment& segment : plan) {
        // An empty segment must not move `end`, or it would hide or invent a join between its
        // neighbours.
        if (segment.length == 0) continue;
        // Segments that follow on in the song play through without a fade, so they make no join.
        // The -1 in `end` marks that nothing has been written yet.
        if (end >= 0 && segment.start != end) joins.push_back(expected.Frames());
        end = segment.start + segment.length;
        for (std::size_t c = 0; c < 2; ++c) {
            const SignalView piece = Slice(Song()[c], segment.start, segment.length);
            expected.channels[c].insert(expected.channels[c].end(), piece.begin(), piece.end());
        }
    }
    ASSERT_EQ(applied.sound.Frames(), expected.Frames());
    // Without a join the comparison below would pass on a plain copy of the song.
    ASSERT_FALSE(joins.empty());
    const auto nearAJoin = [&](std::size_t frame) {
        return std::ranges::any_of(joins, [&](std::size_t join) {
            // Leaves out 480 frames on each side: for a join at 24000, frames 23520 to 24479.
            // Adding to the frame instead of subtracting from the join keeps the unsigned sum from
            // wrapping near 0.
            return frame + kSongRate / 100 >= join && frame < join + kSongRate / 100;
        });
    };
    for (std::size_t c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < expected.Frames(); ++i) {
            if (!nearAJoin(i)) {
                // Away from the fades the samples must be copied bit for bit, hence no tolerance.
                ASSERT_EQ(applied.sound[c][i], expected[c][i]) << i;
            }
        }
    }
    EXPECT_NEAR(static_cast<double>(applied.sound.Frames()) / kSongRate, 50.0, 1.0);
    // Those of no length are left out.
    const auto segments =
        std::ranges::count_if(plan, [](const RemixSegment& segment) { return segment.length > 0; });
    EXPECT_THAT(applied.report,
                testing::StartsWith("Segments: " + std::to_string(segments) + ", "));

    // A stored analysis plans the same without a pass.
    const Applied again =
        RunRecipe("remix", Song(), {.settings = {"target-length=50"}, .record = applied.record});
    EXPECT_EQ(again.report, applied.report);
    EXPECT_EQ(again.record, applied.record);
}

TEST(Remix, AStoredAnalysisGivesTheSamePlansInANewInstanceAtItsOwnRate) {
    host::EffectDriver& analysed = AnalysedSong();
    const Bytes record = RecordOf(analysed);
    // Adds the primary count, right after the header, to the secondary count, whose place depends
    // on the first.
    const std::size_t repeats = CountAt(record, kRecordHeaderBytes) +
                                CountAt(record, RepeatOffset(CountAt(record, kRecordHeaderBytes)));
    ASSERT_GT(repeats, 1u);
    // The 24 bytes are the header with both counts. Each repeat is given 32 bytes of room though
    // it takes 28.
    EXPECT_EQ(record.size(), 24 + 32 * repeats) << "the room reported";

    // Another rate: the plan still counts in the record's samples.
    for (const uint32_t rate : {kSongRate, 44100u}) {
        // Opened with one channel as well, so neither the rate nor the channels of the new
        // instance need match the record.
        host::EffectDriver loaded = Open(DSP_ID_REMIX, FloatFormat(rate, 1));
        loaded.SetRecord(kAnalysisData, record.data());
        for (const float target : {35.0f, 60.0f, 130.0f}) {
            for (const uint32_t variation : {0u, 50u, 100u})
                EXPECT_EQ(PlanFor(loaded, target, variation), PlanFor(analysed, target, variation));
        }
        Bytes exported = RecordOf(loaded);
        // Compares only the bytes that hold data and drops the spare 4 per repeat.
        exported.resize(24 + 28 * repeats);
        EXPECT_EQ(exported, Bytes(record.begin(), record.begin() + 24 + 28 * repeats));
    }
}

TEST(Remix, RefusesABadRecordAndKeepsWhatItHad) {
    host::EffectDriver& analysed = AnalysedSong();
    const Bytes record = RecordOf(analysed);
    const int32_t primary = CountAt(record, kRecordHeaderBytes);
    ASSERT_GT(primary, 0);
    int64_t total = 0, start = 0, lag = 0;
    // The total lies at byte 8 of the header. In a repeat the start comes first, the lag at 8, the
    // length at 16 and a float at 24.
    std::memcpy(&total, &record[8], 8);
    std::memcpy(&start, &record[RepeatOffset(0)], 8);
    std::memcpy(&lag, &record[RepeatOffset(0) + 8], 8);
    const std::size_t secondaryFirst = RepeatOffset(primary) + kRecordCountBytes;

    struct Damage {
        const char* what;
        std::size_t offset;
        int64_t value;
        std::size_t bytes;
    };
    // Each case spoils one field of a good record, mostly by the smallest step out of range. A lag
    // of start + 1 puts the earlier copy at -1, and a length of total - start + 1 ends one frame
    // past the song. The huge length would overflow if it were simply added to the start.
    const Damage kDamages[] = {
        {"rate 0", 0, 0, 4},
        {"no channels", 4, 0, 4},
        {"nine channels", 4, 9, 4},
        {"a song beyond 2^48 frames", 8, (int64_t{1} << 48) + 1, 8},
        {"a start past the end", RepeatOffset(0), total + 1, 8},
        {"a lag of 0", RepeatOffset(0) + 8, 0, 8},
        {"a lag before the song", RepeatOffset(0) + 8, start + 1, 8},
        {"a negative lag", RepeatOffset(0) + 8, -lag, 8},
        {"no length", RepeatOffset(0) + 16, 0, 8},
        {"a length past the end", RepeatOffset(0) + 16, total - start + 1, 8},
        {"a huge length", RepeatOffset(0) + 16, std::numeric_limits<int64_t>::max(), 8},
        {"a bad secondary repeat", secondaryFirst + 8, 0, 8},
    };
    host::EffectDriver loaded = Open(DSP_ID_REMIX, FloatFormat(kSongRate, 2));
    loaded.SetRecord(kAnalysisData, record.data());
    const Plan before = PlanFor(loaded, 40.0f);
    for (const Damage& damage : kDamages) {
        if (damage.offset >= record.size()) continue;
        Bytes bad = record;
        // For the 4-byte fields this takes the low half of the value, as the platform is
        // little-endian.
        std::memcpy(&bad[damage.offset], &damage.value, damage.bytes);
        // Calls the effect itself, because the answer is what is tested.
        EXPECT_EQ(loaded.Effect().SetParam(kAnalysisData, bad.data()), E_INVALIDARG) << damage.what;
    }
    Bytes notANumber = record;
    Put(notANumber, RepeatOffset(0) + 24, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(loaded.Effect().SetParam(kAnalysisData, notANumber.data()), E_INVALIDARG);
    // Checked after all the refusals together: neither the plan nor the stored record may have
    // changed.
    EXPECT_EQ(PlanFor(loaded, 40.0f), before);
    EXPECT_EQ(RecordOf(loaded), record);

    // Counts below 1 take no bytes: the secondary count follows the header at once.
    Bytes empty(24, 0);
    Put<uint32_t>(empty, 0, 8000);
    Put<uint32_t>(empty, 4, 1);
    // The size stays 24, as for a primary count of 0. A reader that multiplied -5 by the size of a
    // repeat would look for the secondary count before the buffer.
    Put<int32_t>(empty, 16, -5);
    EXPECT_EQ(loaded.Effect().SetParam(kAnalysisData, empty.data()), S_OK);
    EXPECT_EQ(loaded.Get<uint32_t>(kAnalysisDataSize), 24u);
    EXPECT_EQ(PlanFor(loaded, 40.0f), Plan{});
}

TEST(Remix, ChecksItsFormatAndSettings) {
    auto effect = TheLibrary().CreateEffect(DSP_ID_REMIX);
    struct FormatCase {
        uint32_t rate;
        uint16_t channels;
        HRESULT answer;
    };
    // Each limit is tried from both sides, and the limits themselves are accepted.
    for (const FormatCase& c : {FormatCase{62, 2, E_INVALIDARG},
                                {63, 2, S_OK},
                                {4096000, 1, S_OK},
                                {4096001, 1, E_INVALIDARG},
                                {48000, 8, S_OK},
                                {48000, 9, E_INVALIDARG}}) {
        EXPECT_EQ(TryFormat(*effect, FloatFormat(c.rate, c.channels)), c.answer) << c.rate;
    }
    AudioFormat pcm = ToClip(Mono(Signal(4)), 16).Format();
    // The channels and the block size change together: two channels of 2 bytes make a frame of 4,
    // which is the alignment expected below.
    pcm.nChannels = 2;
    pcm.nBlockAlign = 4;
    ASSERT_EQ(TryFormat(*effect, pcm), S_OK);
    BufferInfo info{};
    ASSERT_EQ(effect->GetBufferInfo(&info), S_OK);
    EXPECT_EQ(info.inBytes, 4096u);
    EXPECT_EQ(info.inAlign, 4u);
    EXPECT_EQ(info.outBytes, 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every comparison, so a check that only asks whether a value is too small or too
    // large would let it in.
    for (const float seconds : {9.99f, 86400.01f, nan})
        EXPECT_EQ(TrySet<float>(*effect, kTargetLength, seconds), E_INVALIDARG) << seconds;
    for (const float seconds : {0.99f, 30.01f, nan})
        EXPECT_EQ(TrySet<float>(*effect, kLengthTolerance, seconds), E_INVALIDARG) << seconds;
    EXPECT_EQ(TrySet<uint32_t>(*effect, kVariation, 101), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(*effect, kTargetLength, 10.0f), S_OK);
    EXPECT_EQ(TrySet<float>(*effect, kTargetLength, 86400.0f), S_OK);
    // Reads back the last value accepted, so the refused ones left no trace.
    float target = 0.0f;
    EXPECT_EQ(effect->GetParam(kTargetLength, &target), S_OK);
    EXPECT_EQ(target, 86400.0f);
    // The segment count can only be read, and the abort below can only be written.
    EXPECT_EQ(TrySet<float>(*effect, kSegmentCount, 1.0f), E_UNEXPECTED);
    uint8_t abort = 1;
    EXPECT_EQ(effect->GetParam(kAbortAnalysis, &abort), E_UNEXPECTED);

    // It gives no audio, and needs nowhere to put it.
    float samples[8] = {};
    float* planes[2] = {samples, samples + 4};
    EXPECT_EQ(effect->ProcessPlanar(reinterpret_cast<uint8_t* const*>(planes), sizeof(samples),
                                    nullptr, nullptr),
              S_OK);
    // Starts at -1 so that the 0 expected below must have been written by the effect. The 16 bytes
    // are four frames of the 16-bit stereo format set above.
    int32_t produced = -1;
    EXPECT_EQ(
        effect->ProcessData(reinterpret_cast<const uint8_t*>(samples), 16, nullptr, &produced),
        S_OK);
    EXPECT_EQ(produced, 0);
}

TEST(Remix, AnalysesASecondPassAfterTheEndOfTheFirst) {
    // A first pass of a few seconds ends the resampler's input; the second must still be heard.
    host::EffectDriver effect = Open(DSP_ID_REMIX, FloatFormat(44100, 2));
    const Sound song = StructuredSong(44100);
    AnalysePass(effect, Head(song, 44100 * 3));
    // Three seconds give no plan, so the plan found after the second pass cannot be left over from
    // the first.
    EXPECT_EQ(PlanFor(effect, 40.0f), Plan{});
    AnalysePass(effect, song);
    const Plan plan = PlanFor(effect, 40.0f);
    ASSERT_FALSE(plan.empty());
    EXPECT_NEAR(static_cast<double>(LengthOf(plan)) / 44100, 40.0, 1.0);
}

TEST(Remix, TinyBlocksAreAnalysedAsOneLongOne) {
    // Resampled down, a block of one frame gives less than one sample.
    const uint32_t rate = 22050;
    // From 22050 to 16000 Hz one frame becomes about 0.73 of a sample, so some blocks yield
    // nothing and the fraction must be carried over to the next.
    const Sound song = StructuredSong(rate);
    host::EffectDriver whole = Open(DSP_ID_REMIX, FloatFormat(rate, 2));
    AnalysePass(whole, song, song.Frames());
    host::EffectDriver tiny = Open(DSP_ID_REMIX, FloatFormat(rate, 2));
    AnalysePass(tiny, song, 1);
    const Bytes expected = RecordOf(whole);
    ASSERT_GT(expected.size(), 24u);
    // The records must agree byte for byte, so the size of the blocks may not even shift the
    // rounding.
    EXPECT_EQ(RecordOf(tiny), expected);
}

/// Feeds a song at the analysis rate, where nothing is resampled and the analysis is quickest.
host::EffectDriver FedSong(double minutes) {
    constexpr uint32_t kAnalysisRate = 16000;
    const Sound song = StructuredSong(kAnalysisRate);
    Sound longer{kAnalysisRate, {{}}};
    // Appends whole copies until the length is reached: three minutes take five copies of 44 s, or
    // 220 s.
    while (longer.Frames() < Seconds(60 * minutes, kAnalysisRate))
        longer.channels[0].insert(longer.channels[0].end(), song[0].begin(), song[0].end());
    host::EffectDriver effect = Open(DSP_ID_REMIX, FloatFormat(kAnalysisRate, 1));
    host::Clip source = ToClip(longer);
    host::DiscardingSink nowhere;
    // Neither announces the end nor calls Reset, so the analysis is left for the test to start and
    // watch.
    effect.Stream(source, nowhere);
    return effect;
}

TEST(RemixThreads, ProgressRisesAndAbortStopsTheAnalysisFromAnotherThread) {
    host::EffectDriver effect = FedSong(3);
    IEffectInstance& instance = effect.Effect();
    const auto progress = [&] {
        // Starts outside the range of progress, so a value never written would show.
        float value = -1.0f;
        EXPECT_EQ(instance.GetParam(kAnalysisProgress, &value), S_OK);
        return value;
    };

    // Watched from another thread, the progress only rises, to 1.
    std::atomic<bool> done = false;
    // Filled by the watcher alone and read here only after the join, so it needs no lock.
    std::vector<float> seen;
    std::thread watcher([&] {
        while (!done.load()) seen.push_back(progress());
    });
    // Reset returns when the analysis is over, which is why it has to be watched from another
    // thread.
    EXPECT_EQ(instance.Reset(), S_OK);
    done = true;
    watcher.join();
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_EQ(progress(), 1.0f);
    const Bytes full = RecordOf(effect);
    ASSERT_GT(full.size(), 24u);

    // Aborted early, the analysis ends with nothing; the next one is whole again.
    std::atomic<bool> aborted = false;
    // The progress still reads 1 from the last analysis, so the wait skips values from 0.5 up as
    // well as 0. The abort is then sent while the new analysis is under way.
    std::thread aborter([&] {
        while (progress() <= 0.0f || progress() >= 0.5f) std::this_thread::yield();
        const uint8_t yes = 1;
        EXPECT_EQ(instance.SetParam(kAbortAnalysis, &yes), S_OK);
        aborted = true;
    });
    EXPECT_EQ(instance.Reset(), S_OK);
    aborter.join();
    ASSERT_TRUE(aborted.load());
    // An aborted analysis also ends at 1, so the progress does not tell whether there is a result;
    // the 24 bytes of an empty record do.
    EXPECT_EQ(progress(), 1.0f);
    EXPECT_EQ(effect.Get<uint32_t>(kAnalysisDataSize), 24u);
    // Analyses again without another stream, so the input must have outlived the abort.
    EXPECT_EQ(instance.Reset(), S_OK);
    EXPECT_EQ(RecordOf(effect), full);

    // An abort while nothing runs stops the next analysis only.
    const uint8_t yes = 1;
    ASSERT_EQ(instance.SetParam(kAbortAnalysis, &yes), S_OK);
    // This analysis uses up the abort set beforehand, and the next Reset gives the full record
    // again.
    EXPECT_EQ(instance.Reset(), S_OK);
    EXPECT_EQ(effect.Get<uint32_t>(kAnalysisDataSize), 24u);
    EXPECT_EQ(instance.Reset(), S_OK);
    EXPECT_EQ(RecordOf(effect), full);
}

}  // namespace
}  // namespace sonavex::test
