/*
 * Runs the classic beat detector as a host would, mostly on a synthetic groove with a kick every
 * 650 ms. Audio is streamed in, a reset turns the collected onsets into an analysis, and the
 * result is read back either as a blob of beat levels or as a list of beat times. The blob can
 * also be imported into another instance, so a hand-built one tests the parser and the choice of
 * level without audio. The helpers read the blob by byte offset and must change together with its
 * layout. The remaining tests cover formats, wrong calls and what survives between passes.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "sonavex/params/beat_detection.h"
#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using namespace params::beat_detection;

constexpr uint32_t kCdRate = 44100;
constexpr int64_t kGrooveMs = 650;
constexpr int64_t kFirstHitMs = 100;

/// Kicks of a decaying 60 Hz tone with a little noise, one every `periodMs`.
Signal Groove(int64_t periodMs, double seconds, uint32_t rate) {
    Signal signal(Seconds(seconds, rate));
    // The noise is drawn once and reused, so the kicks are identical and nothing but their spacing
    // can suggest a tempo.
    const Signal noise = WhiteNoise(0.15, Seconds(0.2, rate));
    for (int64_t hitMs = kFirstHitMs; hitMs < seconds * 1000; hitMs += periodMs) {
        // Whole-number arithmetic rounds down to a sample, so the position is at most one sample
        // early and the error does not build up over a long signal.
        const auto at = static_cast<std::size_t>(hitMs * rate / 1000);
        for (std::size_t i = 0; i < noise.size() && at + i < signal.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            signal[at + i] += static_cast<float>(
                std::exp(-t / 0.05) * (0.5 * std::sin(2 * std::numbers::pi * 60 * t) + noise[i]));
        }
    }
    return signal;
}

Sound StereoGroove(double seconds, uint32_t rate = kCdRate) {
    const Signal groove = Groove(kGrooveMs, seconds, rate);
    return Stereo(groove, Scaled(groove, 0.8), rate);
}

using Blob = std::vector<uint8_t>;

// Reading takes two calls: the first has no buffer and learns the size, the second fills the blob.
// The period is valid only after the second, since a call without room for the blob leaves it
// alone.
Blob ReadBlob(host::EffectDriver& effect, int64_t* periodMs = nullptr) {
    auto analysis = effect.Get<BeatAnalysis>(kAnalysis);
    Blob blob(analysis.blobBytes);
    analysis.blob = blob.data();
    effect.GetRecord(kAnalysis, &analysis);
    if (periodMs) *periodMs = analysis.periodMs;
    return blob;
}

// The blob is taken by value because the record wants a pointer to writable bytes, and the
// caller's copy may be const.
HRESULT Import(IEffectInstance& effect, Blob blob) {
    const BeatAnalysis analysis{0, static_cast<uint32_t>(blob.size()), 0, blob.data()};
    return effect.SetParam(kAnalysis, &analysis);
}

int64_t Word(const Blob& blob, std::size_t offset) {
    int64_t value = 0;
    // The bytes are copied instead of read through a cast pointer, because words in the blob need
    // not be aligned: a beat takes 12 bytes, so every second one starts off an 8-byte boundary. An
    // offset beyond the end throws through at().
    std::memcpy(&value, &blob.at(offset), sizeof(value));
    return value;
}

/// The time of the last beat of the first level.
int64_t LastBeatMs(const Blob& blob) {
    // The blob opens with 16 bytes of period and level count, then 16 bytes of kind and entry
    // count for the first level, so beats start at 32 and their number stands at 24. The level
    // must hold at least one beat.
    return Word(blob, 32 + (Word(blob, 24) - 1) * 12);
}

std::vector<int64_t> BeatTimes(host::EffectDriver& effect, int64_t interestMs) {
    // The period of interest has to be set before the count is read, because it selects the level
    // that both the count and the times refer to.
    effect.Set<int64_t>(kBeatPeriod, interestMs);
    std::vector<int64_t> times(effect.Get<uint32_t>(kBeatCount));
    BeatList list{0, 0, times.data()};
    effect.GetRecord(kBeatTimes, &list);
    // The count is an upper bound for the list: beats without an onset are counted but not
    // reported, so the list is cut to what was written.
    times.resize(list.count);
    return times;
}

host::EffectDriver Analysed(const Sound& sound, uint32_t bits,
                            host::Layout layout = host::Layout::kInterleaved) {
    auto effect = Open(DSP_ID_BEAT_DETECTION, ToClip(sound, bits).Format(), layout);
    Stream(effect, sound);
    // The tracking happens here. Until this call the effect has gathered onsets but has no
    // analysis of them to read.
    effect.Reset();
    return effect;
}

/// How far a reported beat lies from the nearest kick; the onsets come about 19 ms early.
int64_t OffsetFromKick(int64_t timeMs) {
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again. For a beat at 80 ms, -20 becomes 630, which is more than half a
    // period and so is reported as -20: 20 ms before the kick.
    const int64_t phase = ((timeMs - kFirstHitMs) % kGrooveMs + kGrooveMs) % kGrooveMs;
    return phase > kGrooveMs / 2 ? phase - kGrooveMs : phase;
}

void ExpectOnTheKicks(const std::vector<int64_t>& times, std::size_t leastCount) {
    EXPECT_GE(times.size(), leastCount);
    for (const int64_t timeMs : times) {
        // The range is one-sided: a beat may come up to 45 ms early but not at all late.
        EXPECT_THAT(OffsetFromKick(timeMs), testing::AllOf(testing::Ge(-45), testing::Le(0)))
            << timeMs;
    }
}

TEST(BeatsClassic, GivesAGrooveItsPeriodEightLevelsAndBeatsOnTheKicks) {
    const Sound groove = StereoGroove(30);
    for (const auto& [bits, layout] : {std::pair{16u, host::Layout::kInterleaved},
                                       {8u, host::Layout::kPlanar},
                                       {24u, host::Layout::kInterleaved},
                                       {kFloatSamples, host::Layout::kInterleaved},
                                       {kFloatSamples, host::Layout::kPlanar}}) {
        SCOPED_TRACE(bits);
        auto effect = Analysed(groove, bits, layout);
        int64_t periodMs = 0;
        const Blob blob = ReadBlob(effect, &periodMs);
        EXPECT_EQ(periodMs, 649);
        EXPECT_EQ(Word(blob, 0), 649);
        EXPECT_EQ(Word(blob, 8), 8) << "levels";
        // The groove has 46 kicks in 30 seconds, at 100 + 650 * i for i from 0 to 45, so up to
        // three may go without a beat.
        EXPECT_THAT(Word(blob, 24), testing::AllOf(testing::Ge(43), testing::Le(46))) << "beats";
        // 29350 ms is the last kick, 100 + 45 * 650. Together with the count it shows that the
        // beats reach the end of the stream.
        EXPECT_THAT(LastBeatMs(blob) - 29350, testing::AllOf(testing::Ge(-45), testing::Le(0)));
        // Those that pass the thresholds of their neighbourhoods.
        ExpectOnTheKicks(BeatTimes(effect, 0), 8);
        // Of every second beat, and at least that far apart.
        const std::vector<int64_t> halves = BeatTimes(effect, 2 * kGrooveMs);
        ExpectOnTheKicks(halves, 3);
        for (std::size_t i = 1; i < halves.size(); ++i)
            EXPECT_GE(halves[i] - halves[i - 1], 2 * kGrooveMs);
    }
}

TEST(BeatsClassic, CountsTimeInWholeSamplesAtEveryRate) {
    // Five minutes, in which a frame time that ignores the hop's rounding drifts by 150 ms.
    for (const uint32_t rate : {48000u, 32000u, 44100u}) {
        SCOPED_TRACE(rate);
        auto effect = Analysed(Mono(Groove(kGrooveMs, 300, rate), rate), 16);
        const std::vector<int64_t> times = BeatTimes(effect, 0);
        // Without a beat this late the check below would prove little, since drift grows with
        // time. Near 290 s the allowed 45 ms is far less than the 150 ms such an error would
        // reach.
        EXPECT_GT(times.back(), 290000);
        ExpectOnTheKicks(times, 100);
    }
}

TEST(BeatsClassic, StoresItsAnalysisForANewInstance) {
    const Applied analysed = RunRecipe("beats", StereoGroove(30), {});
    EXPECT_THAT(analysed.report, testing::StartsWith("Beat period: 649 ms\nBeats: "));
    // The second run gets 100 samples of silence, far too few to find a beat in, so an equal
    // report can only come from the imported record.
    const Applied loaded = RunRecipe("beats", Mono(Signal(100)), {.record = analysed.record});
    EXPECT_EQ(loaded.report, analysed.report);
    EXPECT_EQ(loaded.record, analysed.record);

    auto effect = Open(DSP_ID_BEAT_DETECTION, PcmFormat(kCdRate, 2, 16));
    effect.Reset();
    const Blob empty = ReadBlob(effect);
    // The reset without audio still makes a valid blob, consisting of its 16-byte header alone.
    EXPECT_EQ(empty, Blob(16, 0)) << "period 0 and no levels";
    ASSERT_EQ(Import(effect.Effect(), analysed.record), S_OK);
    EXPECT_EQ(ReadBlob(effect), analysed.record);
    EXPECT_EQ(effect.Get<uint32_t>(kBeatCount), Word(analysed.record, 24));
}

/// A blob of period 500 and three levels: ten beats 500 ms apart, every second and every third.
class BlobBuilder {
public:
    BlobBuilder& Word(int64_t value) { return Append(&value, sizeof(value)); }
    BlobBuilder& Beat(int64_t timeMs, float salience) {
        // Time and salience are appended separately to make 12 bytes. A struct of the two would
        // usually be padded to 16 and break the layout.
        Word(timeMs);
        return Append(&salience, sizeof(salience));
    }
    Blob Bytes() const { return m_bytes; }

    static Blob Standard() {
        BlobBuilder blob;
        // The four words are the period, the number of levels, the kind 0 for a level of beats and
        // its ten entries.
        blob.Word(500).Word(3).Word(0).Word(10);
        // The beat at 2000 ms gets a negative salience, which marks a beat without an onset and
        // keeps it out of the list of the first level.
        for (int64_t i = 0; i < 10; ++i) blob.Beat(500 * i, i == 4 ? -1.0f : 1.0f);
        // Kind 1 is a level of picks: its entries are 8-byte indices into the beats of the first
        // level, not times.
        blob.Word(1).Word(5);
        for (const int64_t pick : {1, 3, 5, 7, 9}) blob.Word(pick);
        blob.Word(1).Word(3);
        for (const int64_t pick : {2, 5, 8}) blob.Word(pick);
        return blob.Bytes();
    }

private:
    BlobBuilder& Append(const void* value, std::size_t bytes) {
        const auto* first = static_cast<const uint8_t*>(value);
        m_bytes.insert(m_bytes.end(), first, first + bytes);
        return *this;
    }

    Blob m_bytes;
};

// The first pick of the second level starts at 168: the blob header, the header of the first
// level, ten beats of 12 bytes and the header of the second level. Eight bytes before it stands
// the number of picks.
constexpr std::size_t kFirstPick = 16 + 16 + 10 * 12 + 16;

// The copy taken by value is changed, so the good blob stays intact for the next row.
Blob With(Blob blob, std::size_t offset, int64_t value) {
    std::memcpy(&blob.at(offset), &value, sizeof(value));
    return blob;
}

TEST(BeatsClassic, RefusesABlobThatDoesNotHoldTogetherAndKeepsWhatItHad) {
    const Blob good = BlobBuilder::Standard();
    // Offsets 0 and 8 hold the period and level count, 16 and 24 the kind and entry count of the
    // first level. INT64_MAX entries of 12 bytes overflow 64 bits, so that row also catches a size
    // check that multiplies first. Ten beats have the indices 0 to 9, which makes 10 the first bad
    // pick.
    const struct {
        const char* fault;
        Blob blob;
    } kBad[] = {
        {"shorter than its header", Blob(good.begin(), good.begin() + 12)},
        {"a negative period", With(good, 0, -1)},
        {"a negative level count", With(good, 8, -1)},
        {"more levels than bytes", With(good, 8, int64_t{1} << 40)},
        {"one level more than there is", With(good, 8, 4)},
        {"an unknown kind", With(good, 16 + 16 + 120, 2)},
        {"a first level of picks", With(good, 16, 1)},
        {"a negative entry count", With(good, 24, -3)},
        {"more beats than bytes", With(good, 24, INT64_MAX)},
        {"more picks than bytes", With(good, kFirstPick - 8, 1000)},
        {"a pick past the first level", With(good, kFirstPick, 10)},
        {"a negative pick", With(good, kFirstPick + 8, -1)},
        {"cut inside a beat", Blob(good.begin(), good.begin() + 16 + 16 + 18)},
        {"cut inside the last level", Blob(good.end() - 100, good.end() - 1)},
    };
    auto effect = Open(DSP_ID_BEAT_DETECTION, PcmFormat(kCdRate, 1, 16));
    // A good analysis is loaded first, so that after each refusal it can be seen whether the
    // import changed anything before it failed.
    ASSERT_EQ(Import(effect.Effect(), good), S_OK);
    for (const auto& [fault, blob] : kBad) {
        EXPECT_EQ(Import(effect.Effect(), blob), E_INVALIDARG) << fault;
        EXPECT_EQ(ReadBlob(effect), good) << fault;
    }
    Blob longer = good;
    longer.resize(good.size() + 5, 0xEE);
    EXPECT_EQ(Import(effect.Effect(), longer), S_OK) << "bytes after the last level are ignored";
    // The surplus bytes are accepted but not stored: what is read back has the original length.
    EXPECT_EQ(ReadBlob(effect), good);
}

TEST(BeatsClassic, ChoosesTheLevelByThePeriodOfInterest) {
    // The driver is given no format, which shows that importing and choosing a level do not depend
    // on one.
    host::EffectDriver driver(TheLibrary().CreateEffect(DSP_ID_BEAT_DETECTION),
                              host::Layout::kInterleaved);
    ASSERT_EQ(Import(driver.Effect(), BlobBuilder::Standard()), S_OK);
    // The level is the first whose spacing reaches the period of interest. With a period of 500,
    // up to 500 picks the first, 501 to 1000 the second and 1001 the third. Beyond 1500 no level
    // is wide enough and the last one serves. The extreme values guard the rounding against
    // overflow.
    for (const auto& [interestMs, count] : {std::pair{INT64_MIN, 10u},
                                            {-1000, 10u},
                                            {0, 10u},
                                            {500, 10u},
                                            {501, 5u},
                                            {1000, 5u},
                                            {1001, 3u},
                                            {1600, 3u},
                                            {INT64_MAX, 3u}}) {
        driver.Set<int64_t>(kBeatPeriod, interestMs);
        EXPECT_EQ(driver.Get<uint32_t>(kBeatCount), count) << interestMs;
    }
    // Picks are reported at the time of the beat before them; the beat without an onset is not.
    EXPECT_EQ(BeatTimes(driver, 0),
              (std::vector<int64_t>{0, 500, 1000, 1500, 2500, 3000, 3500, 4000, 4500}));
    // Pick 3 is reported as beat 2, at 1000 ms. Pick 5 leads to beat 4 at 2000 ms, which appears
    // here although the first level leaves it out: the salience is not consulted for picks.
    EXPECT_EQ(BeatTimes(driver, 1000), (std::vector<int64_t>{0, 1000, 2000, 3000, 4000}));
    EXPECT_EQ(BeatTimes(driver, 1500), (std::vector<int64_t>{500, 2000, 3500}));
}

TEST(BeatsClassic, StartsEachAnalysisAfreshAndReportsTheSizeItWillWrite) {
    const auto effect = TheLibrary().CreateEffect(DSP_ID_BEAT_DETECTION);
    // The -5 is a marker: it must still be there after the call, because the size is answered but
    // the period is not.
    BeatAnalysis sizeOnly{-5, 0, 0, nullptr};
    ASSERT_EQ(effect->GetParam(kAnalysis, &sizeOnly), S_OK);
    EXPECT_EQ(sizeOnly.blobBytes, 16u);
    EXPECT_EQ(sizeOnly.periodMs, -5) << "no period without room for the blob";
    BeatList untouched{77, 0, nullptr};
    std::vector<int64_t> room(4, -1);
    untouched.times = room.data();
    ASSERT_EQ(effect->GetParam(kBeatTimes, &untouched), S_OK);
    EXPECT_EQ(untouched.count, 77u) << "nothing is written without an analysis";
    EXPECT_EQ(effect->Reset(), E_POINTER) << "before a format";

    ASSERT_EQ(Import(*effect, BlobBuilder::Standard()), S_OK);
    ASSERT_EQ(effect->GetParam(kAnalysis, &sizeOnly), S_OK);
    EXPECT_EQ(sizeOnly.blobBytes, BlobBuilder::Standard().size());

    auto driver = Open(DSP_ID_BEAT_DETECTION, PcmFormat(kCdRate, 2, 16));
    Stream(driver, StereoGroove(12));
    driver.Reset();
    const Blob first = ReadBlob(driver);
    // A second reset with no new audio keeps the analysis rather than replacing it with an empty
    // one.
    driver.Reset();
    EXPECT_EQ(ReadBlob(driver), first);
    // This pass follows without a clear, so the onsets of the first are still held, and the period
    // must come out the same.
    Stream(driver, StereoGroove(12));
    driver.Reset();
    EXPECT_EQ(Word(ReadBlob(driver), 0), 649) << "onsets of both passes, tracked once";
    // The value 0 clears as well; setting the parameter is what counts. With the onsets gone, the
    // next reset yields the empty blob.
    driver.Set<uint8_t>(kClear, 0);
    driver.Reset();
    EXPECT_EQ(ReadBlob(driver), Blob(16, 0));
}

TEST(BeatsClassic, AnswersFormatsAsTheEngineCanTakeThem) {
    AudioFormat badFloat = FloatFormat(kCdRate, 2);
    badFloat.wBitsPerSample = 16;
    // The block size is made to agree with two 16-bit channels, so that the float tag with 16 bits
    // is the one thing wrong with this format.
    badFloat.nBlockAlign = 4;
    AudioFormat badAlign = PcmFormat(kCdRate, 2, 16);
    badAlign.nBlockAlign = 0;
    for (const auto& [format, answer] : {
             std::pair{PcmFormat(44, 1, 16), S_OK},  // a hop of one sample
             {PcmFormat(43, 1, 16), E_FAIL},         // none
             {PcmFormat(176400, 1, 16), S_OK},       // a hop of a whole frame
             {PcmFormat(192000, 1, 16), E_FAIL},
             {PcmFormat(kCdRate, 2, 32), E_FAIL},
             {PcmFormat(0, 2, 16), E_FAIL},
             {PcmFormat(kCdRate, 0, 16), E_FAIL},
             {FloatFormat(kCdRate, 8), S_OK},
             {FloatFormat(kCdRate, 9), E_INVALIDARG},
             {badFloat, E_INVALIDARG},
             {badAlign, E_INVALIDARG},
         }) {
        // A new instance for each row keeps an earlier format from influencing the answer.
        const auto effect = TheLibrary().CreateEffect(DSP_ID_BEAT_DETECTION);
        EXPECT_EQ(TryFormat(*effect, format), answer)
            << format.nSamplesPerSec << " Hz " << format.nChannels << " x "
            << format.wBitsPerSample;
    }
}

TEST(BeatsClassic, IgnoresBlocksAfterARefusedFormatAndConvertsEachNewFormatAfresh) {
    const Sound groove = StereoGroove(12);
    const host::Clip clip = ToClip(groove, 16);
    auto effect = Open(DSP_ID_BEAT_DETECTION, clip.Format(), host::Layout::kInterleaved);
    ASSERT_EQ(TryFormat(effect.Effect(), PcmFormat(kCdRate, 2, 32)), E_FAIL);
    BufferInfo info{};
    // The refusal also takes away the format accepted before, so there is no block size to report
    // any more.
    EXPECT_EQ(effect.Effect().GetBufferInfo(&info), E_FAIL);
    std::vector<uint8_t> block(4000, 0x55);
    // Blocks are answered with S_OK but not analysed, which the empty blob after the reset
    // confirms.
    EXPECT_EQ(effect.Effect().ProcessData(block.data(), 4000, nullptr, nullptr), S_OK);
    uint8_t* planes[] = {block.data(), block.data() + 2000};
    EXPECT_EQ(effect.Effect().ProcessPlanar(planes, 4000, nullptr, nullptr), S_OK);
    EXPECT_EQ(effect.Effect().Reset(), S_OK);
    EXPECT_EQ(ReadBlob(effect), Blob(16, 0));

    // Float stereo first, then float mono: the second must not be read as stereo.
    auto floats = Open(DSP_ID_BEAT_DETECTION, FloatFormat(kCdRate, 2), host::Layout::kInterleaved);
    Stream(floats, groove);
    // The format changes with no clear in between, so this covers the converter being set up anew.
    // Mono samples taken for stereo pairs would halve the number of frames, putting the kicks 325
    // ms apart and the last one near 5.6 s.
    floats.SetFormat(FloatFormat(kCdRate, 1));
    Stream(floats, Mono(groove[0], kCdRate));
    floats.Reset();
    const Blob blob = ReadBlob(floats);
    EXPECT_NEAR(Word(blob, 0), kGrooveMs, 2);
    // 11150 ms is the last kick of 12 seconds, 100 + 17 * 650. Had time run on from the stereo
    // pass, it would lie about 12 seconds later.
    EXPECT_THAT(LastBeatMs(blob) - 11150, testing::AllOf(testing::Ge(-45), testing::Le(0)));
}

TEST(BeatsClassic, RefusesWrongCallsAndWritesNoAudio) {
    const auto effect = TheLibrary().CreateEffect(DSP_ID_BEAT_DETECTION);
    uint8_t block[64] = {};
    uint8_t* planes[] = {block, block};
    EXPECT_EQ(effect->ProcessData(block, 64, nullptr, nullptr), E_FAIL);
    ASSERT_EQ(TryFormat(*effect, PcmFormat(kCdRate, 2, 16)), S_OK);
    AudioFormat format{};
    EXPECT_EQ(effect->GetInputType(&format), S_FALSE);
    // The size starts at the length of the block, so the 0 checked below must have been written by
    // the effect.
    int32_t outBytes = 64;
    EXPECT_EQ(effect->ProcessData(block, 64, block, &outBytes), S_OK);
    EXPECT_EQ(outBytes, 0);
    // The calls in the list run from left to right before the loop starts, and each has one bad
    // argument: a missing buffer, a size that is zero or negative, or a parameter that cannot be
    // used that way. 0xFFFFFFF8 would turn into -8 if it were narrowed to a signed 32-bit size.
    for (const HRESULT answer :
         {effect->ProcessData(nullptr, 64, nullptr, nullptr),
          effect->ProcessData(block, 0, nullptr, nullptr),
          effect->ProcessData(block, -4, nullptr, nullptr),
          effect->ProcessPlanar(nullptr, 64, nullptr, nullptr),
          effect->ProcessPlanar(planes, 0, nullptr, nullptr),
          effect->ProcessPlanar(planes, 0xFFFFFFF8, nullptr, nullptr), effect->GetParam(0, block),
          effect->GetParam(5, block), effect->SetParam(3, block), effect->SetParam(4, block)}) {
        EXPECT_EQ(answer, E_INVALIDARG);
    }
    // The array of planes is present but its second entry is null, so the entries need checking as
    // well as the array.
    uint8_t* const missing[] = {block, nullptr};
    EXPECT_EQ(effect->ProcessPlanar(missing, 64, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(effect->SetParam(1, nullptr), E_POINTER);

    BufferInfo info{};
    ASSERT_EQ(effect->GetBufferInfo(&info), S_OK);
    // Half a second of 44100 frames at 4 bytes, the same block size as the second detector asks
    // for.
    EXPECT_EQ(info.inBytes, 88200u);
    EXPECT_EQ(info.inAlign, 4u);
    EXPECT_EQ(info.outBytes, 0u);
    uint32_t count = 0;
    ASSERT_EQ(effect->GetParamCount(&count), S_OK);
    EXPECT_EQ(count, 5u);
    ParamInfo param{};
    ASSERT_EQ(effect->GetParamInfo(2, &param), S_OK);
    EXPECT_EQ(param.paramId, 195u);
    EXPECT_EQ(param.valueType, ParamValueType::kBeatAnalysis);
}

}  // namespace
}  // namespace sonavex::test
