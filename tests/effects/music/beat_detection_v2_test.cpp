// The second beat detector through the module, against drum tracks of known hit times.

#include "sonavex/params/beat_detection_v2.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using namespace params::beat_detection_v2;
using Times = std::vector<int64_t>;

constexpr double kPi = 3.14159265358979323846;

/// A kick: a sine gliding from 120 Hz down to 50 Hz, fading within a quarter second.
void AddKick(Signal& signal, std::size_t at, uint32_t rate, double amplitude) {
    // The phase is summed sample by sample because the pitch moves. Putting the momentary
    // frequency straight into sin(2 * pi * f * t) would sweep differently, since the falling f
    // would also rescale the time already passed. After 30 ms the frequency is 50 + 70 / e, about
    // 76 Hz.
    double phase = 0.0;
    // The second condition lets a hit run off the end of the signal: what does not fit is dropped.
    for (std::size_t i = 0; i < Seconds(0.25, rate) && at + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * kPi * (50.0 + 70.0 * std::exp(-t / 0.03)) / rate;
        // Samples are added, so the hit lies over whatever the signal already holds. At the cut of
        // 0.25 s the envelope is exp(-3.1), about 4 % of its start, so the cut itself makes no
        // loud click.
        signal[at + i] += static_cast<float>(amplitude * std::sin(phase) * std::exp(-t / 0.08));
    }
}

/// A snare: a burst of white noise with a short body at 190 Hz.
void AddSnare(Signal& signal, std::size_t at, uint32_t rate, double amplitude,
              std::mt19937& random) {
    // The generator comes in by reference and moves on with each sample, so two snares of one
    // track differ in their noise, and the draws made here shift those of the hits that follow.
    std::normal_distribution<double> noise;
    for (std::size_t i = 0; i < Seconds(0.2, rate) && at + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double body = 0.3 * std::sin(2 * kPi * 190.0 * t) * std::exp(-t / 0.03);
        signal[at + i] +=
            static_cast<float>(amplitude * (0.6 * noise(random) + body) * std::exp(-t / 0.05));
    }
}

// The hit times ascend and lie at least 420 ms apart: a beat of 480 ms less a jitter of up to 30
// ms at either end. The 40 ms tolerance of the tests therefore cannot reach two hits from one
// reported time.
struct DrumTrack {
    Sound sound;
    Times hitsMs;
};

/// Kicks and snares in turn with a little swing, and a few of each alone, over a soft chord and
/// a noise floor. Levels and spacing vary from hit to hit.
DrumTrack MakeDrumTrack(uint32_t rate, double seconds, uint32_t seed = 7) {
    // One generator feeds the noise floor, the jitter, the levels and the snares in turn. Equal
    // arguments give an equal track, but adding, dropping or moving a single draw changes
    // everything after it, and with it the scores the tests compare with their limits.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.03, 0.03);
    std::uniform_real_distribution<double> level(0.8, 1.0);
    Signal mono(Seconds(seconds, rate));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        mono[i] =
            static_cast<float>(0.02 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t) +
                                       std::sin(2 * kPi * 329.6 * t)));
    }
    std::normal_distribution<double> floor(0.0, 0.003);
    for (float& sample : mono) sample += static_cast<float>(floor(random));

    DrumTrack track;
    const double beat = 0.48;
    // The last beat is nominally more than half a second before the end, so even with full jitter
    // the longest hit, 0.25 s, fits whole. For 12 seconds, 0.4 + 23 * 0.48 = 11.44 is the last
    // below 11.5, which gives 24 hits.
    for (int i = 0; 0.4 + i * beat < seconds - 0.5; ++i) {
        const double atSeconds = 0.4 + i * beat + jitter(random);
        const std::size_t at = Seconds(atSeconds, rate);
        // Even steps are kicks and odd ones snares, with two exceptions in 16 steps: step 7 is a
        // kick and step 10 a snare. That gives three kicks in a row at 6, 7, 8 and three snares at
        // 9, 10, 11, so a detector that needs the two kinds to alternate would lose hits.
        const bool kick = i % 2 == 0 ? (i % 16 != 10) : (i % 16 == 7);
        if (kick) {
            AddKick(mono, at, rate, 0.9 * level(random));
        } else {
            AddSnare(mono, at, rate, 0.5 * level(random), random);
        }
        // The truth is taken from the exact time rather than from the sample position, so it is
        // the same at every rate up to the random draws.
        track.hitsMs.push_back(static_cast<int64_t>(std::llround(atSeconds * 1000)));
    }
    // The second channel is a little quieter, so the two are related but not equal.
    track.sound = Stereo(mono, Scaled(mono, 0.9), rate);
    return track;
}

/// Hits found against hits made, each made hit matched at most once.
struct Score {
    std::size_t matched = 0;
    std::size_t found = 0;
    std::size_t truth = 0;

    // Matching is greedy: a found time takes the first free truth within the tolerance, bounds
    // included. A second report of the same hit finds it used and raises only `found`, which
    // lowers the score. Calls add up, so several tracks can be pooled into one score.
    void Add(const Times& foundMs, const Times& truthMs, int64_t toleranceMs) {
        std::vector<bool> used(truthMs.size());
        for (const int64_t time : foundMs) {
            for (std::size_t i = 0; i < truthMs.size(); ++i) {
                if (!used[i] && std::llabs(truthMs[i] - time) <= toleranceMs) {
                    used[i] = true;
                    ++matched;
                    break;
                }
            }
        }
        found += foundMs.size();
        truth += truthMs.size();
    }
    /// The harmonic mean of precision and recall.
    double FMeasure() const {
        // With precision m / found and recall m / truth, the harmonic mean reduces to 2m / (found
        // + truth). For example, 57 matches among 58 found and 61 true hits give 114 / 119, about
        // 0.96. The zero case is split off because both sums may be empty.
        return matched == 0 ? 0.0 : 2.0 * static_cast<double>(matched) / (found + truth);
    }
};

/// The beat times that the example host prints, after a line with their count.
Times ReportedTimes(const std::string& report) {
    // The count line is read and dropped; the times are counted from the lines themselves. A later
    // line that does not start with a number makes std::stoll throw, so a changed report cannot
    // pass as an empty list.
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line);
    Times times;
    while (std::getline(lines, line)) times.push_back(std::stoll(line));
    return times;
}

TEST(BeatDetectionV2, FindsKicksAndSnaresWithinFortyMilliseconds) {
    // 32-bit samples are read as float, so the widths are 8, 16 and float.
    for (const auto& [rate, bits] :
         {std::pair{48000u, kFloatSamples}, {44100u, 16u}, {22050u, 8u}, {96000u, kFloatSamples}}) {
        // The three seeds share one score, so the limit holds for a rate as a whole and one weaker
        // track can be made up for by the others.
        Score score;
        for (const uint32_t seed : {7u, 8u, 9u}) {
            const DrumTrack track = MakeDrumTrack(rate, 30.0, seed);
            const Applied applied = RunRecipe("beats-v2", track.sound, {}, bits);
            score.Add(ReportedTimes(applied.report), track.hitsMs, 40);
        }
        EXPECT_GE(score.FMeasure(), 0.94) << rate << " Hz: " << score.matched << " of "
                                          << score.truth << " hits, " << score.found << " found";
    }
}

TEST(BeatDetectionV2, ReportsAHitJustBeforeTheEndOfTheStream) {
    const DrumTrack track = MakeDrumTrack(48000, 12.0);
    const Times alone = ReportedTimes(RunRecipe("beats-v2", track.sound, {}).report);
    for (const int64_t afterMs : {60, 150, 250}) {
        // The third hit from the end is used so that real hits follow it in the uncut track. The
        // next one comes at least 420 ms later, so even the longest remainder of 250 ms holds
        // nothing of it.
        const int64_t lastHitMs = track.hitsMs[track.hitsMs.size() - 3];
        const std::size_t frames = Seconds(static_cast<double>(lastHitMs + afterMs) / 1000);
        Sound cut = track.sound;
        for (Signal& channel : cut.channels) channel.resize(frames);
        const Times found = ReportedTimes(RunRecipe("beats-v2", cut, {}).report);
        // What the longer stream found up to that hit, the cut one finds too.
        Times expected;
        // The long run also reports the hits after the cut; the limit of 40 ms, the same tolerance
        // as below, leaves them out.
        for (const int64_t time : alone)
            if (time <= lastHitMs + 40) expected.push_back(time);
        ASSERT_FALSE(found.empty());
        EXPECT_NEAR(found.back(), lastHitMs, 40) << afterMs << " ms after the last hit";
        EXPECT_EQ(found, expected) << afterMs << " ms after the last hit";
    }
}

// The count starts at -1, a value no valid answer has, so a call that reports success without
// writing cannot look like an empty result.
int32_t ReadyCount(IEffectInstance& effect) {
    int32_t count = -1;
    EXPECT_EQ(effect.GetParam(kBeatCount, &count), S_OK);
    return count;
}

/// Takes what is ready, as a host does: the count, then the times.
Times TakeTimes(IEffectInstance& effect) {
    // The count has to be read first, because it sizes the buffer that the times are written to.
    // Taking the times also empties the list, so a second call in a row gets nothing.
    const auto count = static_cast<std::size_t>(ReadyCount(effect));
    // One slot more than needed is filled with -1 and checked afterwards, which shows a write
    // beyond the promised count.
    Times times(count + 1, -1);
    EXPECT_EQ(effect.GetParam(kBeatTimes, times.data()), S_OK);
    EXPECT_EQ(times[count], -1) << "written past the count";
    times.resize(count);
    return times;
}

// A null block of zero bytes marks the end of the stream. It makes the detector judge what it was
// still holding back for lack of later audio, so the take that follows gets the rest.
Times EndAndTake(IEffectInstance& effect) {
    EXPECT_EQ(effect.ProcessData(nullptr, 0, nullptr, nullptr), S_OK);
    return TakeTimes(effect);
}

double FMeasureOf(const Times& found, const Times& truth) {
    Score score;
    score.Add(found, truth, 40);
    return score.FMeasure();
}

TEST(BeatDetectionV2, DescribesItsParametersAndBlocks) {
    auto effect =
        Open(DSP_ID_BEAT_DETECTION_V2, PcmFormat(44100, 2, 16), host::Layout::kInterleaved);
    IEffectInstance& fx = effect.Effect();
    BufferInfo info{};
    ASSERT_EQ(fx.GetBufferInfo(&info), S_OK);
    EXPECT_EQ(info.flags, 0x1F);
    EXPECT_EQ(info.flags2, 1);
    // Half a second: 44100 frames * 4 bytes / 2 = 88200. The alignment of 4 is one frame of two
    // 16-bit samples, and the output size is 0 because the effect analyses and gives no audio
    // back.
    EXPECT_EQ(info.inBytes, 88200u);
    EXPECT_EQ(info.inAlign, 4u);
    EXPECT_EQ(info.outBytes, 0u);

    AudioFormat format{};
    EXPECT_EQ(fx.GetInputType(&format), S_FALSE);
    uint32_t count = 0;
    EXPECT_EQ(fx.GetParamCount(&count), S_OK);
    EXPECT_EQ(count, 3u);
    const std::tuple<ParamId, ParamValueType, ParamUnit> kRows[] = {
        {225, ParamValueType::kNone, ParamUnit::kNone},
        {226, ParamValueType::kInt32, ParamUnit::kNone},
        {227, ParamValueType::kTimesMs, ParamUnit::kMilliseconds}};
    for (uint32_t index = 0; index < 3; ++index) {
        ParamInfo row{};
        ASSERT_EQ(fx.GetParamInfo(index, &row), S_OK);
        EXPECT_EQ(std::tuple(row.paramId, row.valueType, row.unit), kRows[index]);
        EXPECT_EQ(row.displayKind, ParamDisplayKind::kHidden);
    }
    ParamInfo row{};
    EXPECT_EQ(fx.GetParamInfo(3, &row), E_INVALIDARG);

    int64_t value = 0;
    // The two results can be read but not set, and the reset can be set but not read; both misuses
    // answer E_UNEXPECTED. An id outside the three answers E_INVALIDARG instead.
    EXPECT_EQ(fx.SetParam(kBeatCount, &value), E_UNEXPECTED);
    EXPECT_EQ(fx.SetParam(kBeatTimes, &value), E_UNEXPECTED);
    EXPECT_EQ(fx.SetParam(3, &value), E_INVALIDARG);
    EXPECT_EQ(fx.SetParam(kReset, nullptr), S_OK) << "the value is never read";
    EXPECT_EQ(fx.GetParam(kReset, &value), E_UNEXPECTED);
    EXPECT_EQ(fx.GetParam(3, &value), E_INVALIDARG);
    EXPECT_EQ(fx.GetParam(kBeatCount, nullptr), E_POINTER);
    EXPECT_EQ(fx.GetParam(kBeatTimes, &value), S_OK);
    EXPECT_EQ(value, 0) << "nothing is ready, so nothing is written";
}

TEST(BeatDetectionV2, RefusesFormatsItCannotReadAndKeepsTheOneItHas) {
    const auto fresh = TheLibrary().CreateEffect(DSP_ID_BEAT_DETECTION_V2);
    BufferInfo info{};
    // A float tag with 16-bit samples contradicts itself, which is answered with E_INVALIDARG,
    // while well-formed descriptions that the detector cannot work with get E_FAIL.
    AudioFormat floatSixteen = PcmFormat(48000, 1, 16);
    floatSixteen.wFormatTag = kFormatTagFloat;
    for (const auto& [format, answer] : {std::pair{PcmFormat(44100, 2, 24), E_FAIL},
                                         {PcmFormat(11025, 1, 16), E_FAIL},
                                         {PcmFormat(32000, 1, 16), E_FAIL},
                                         {PcmFormat(44100, 0, 16), E_FAIL},
                                         {PcmFormat(0, 1, 16), E_FAIL},
                                         {floatSixteen, E_INVALIDARG}}) {
        EXPECT_EQ(TryFormat(*fresh, format), answer) << format.nSamplesPerSec;
        // A refusal on a new instance leaves it without a format, so it has no block size to give
        // and takes no data, not even the end of the stream.
        EXPECT_EQ(fresh->GetBufferInfo(&info), E_FAIL);
        EXPECT_EQ(fresh->ProcessData(nullptr, 0, nullptr, nullptr), E_FAIL);
    }
    EXPECT_EQ(TryFormat(*fresh, PcmFormat(48000, 2, 32)), S_OK)
        << "32-bit integers, read as floats";

    // A refused rate must not change how positions become milliseconds.
    const DrumTrack track = MakeDrumTrack(48000, 8.0);
    auto effect = Open(DSP_ID_BEAT_DETECTION_V2, FloatFormat(48000, 2), host::Layout::kInterleaved);
    // Had the refused 11025 Hz replaced the rate used for the conversion, times would be stretched
    // by 48000 / 11025, about 4.35, and a hit at 4 s would be reported near 17.4 s. The score
    // below would then collapse.
    EXPECT_EQ(TryFormat(effect.Effect(), FloatFormat(11025, 2)), E_FAIL);
    EXPECT_EQ(TryFormat(effect.Effect(), FloatFormat(0, 2)), E_FAIL);
    Stream(effect, track.sound);
    EXPECT_GE(FMeasureOf(EndAndTake(effect.Effect()), track.hitsMs), 0.9);
}

TEST(BeatDetectionV2, ReportsEachHitOnceAndOnlyTheResetParameterForgetsThem) {
    const DrumTrack track = MakeDrumTrack(44100, 10.0);
    auto effect = Open(DSP_ID_BEAT_DETECTION_V2, FloatFormat(44100, 2), host::Layout::kInterleaved);
    IEffectInstance& fx = effect.Effect();
    Stream(effect, track.sound);
    const Times early = TakeTimes(fx);
    EXPECT_FALSE(early.empty()) << "with both kinds of hit, some are released during the stream";
    EXPECT_EQ(TakeTimes(fx), Times{});
    // Reset() comes in the middle of the analysis on purpose: the hits still pending must survive
    // it and arrive with the end of the stream, or the joined list would miss its 0.94.
    EXPECT_EQ(fx.Reset(), S_OK);
    Times all = early;
    for (const int64_t time : EndAndTake(fx)) all.push_back(time);
    EXPECT_TRUE(std::ranges::is_sorted(all));
    EXPECT_GE(FMeasureOf(all, track.hitsMs), 0.94);
    EXPECT_EQ(EndAndTake(fx), Times{}) << "a second end of stream judges nothing again";

    // The second pass is ended but not taken, so finished results are waiting when the parameter
    // is set. The count of 0 shows they are dropped, and the third pass equals the first exactly,
    // which also needs the stream position to be back at zero.
    Stream(effect, track.sound);
    EXPECT_EQ(fx.ProcessData(nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(fx.SetParam(kReset, nullptr), S_OK);
    EXPECT_EQ(ReadyCount(fx), 0);
    Stream(effect, track.sound);
    EXPECT_EQ(EndAndTake(fx), all) << "after the reset parameter the stream starts again";
}

TEST(BeatDetectionV2, ReadsPlanesAsItReadsBlocksAndAnEmptyPlanarBlockEndsNothing) {
    const DrumTrack track = MakeDrumTrack(44100, 8.0);
    Times byLayout[2];
    for (const host::Layout layout : {host::Layout::kPlanar, host::Layout::kInterleaved}) {
        auto effect = Open(DSP_ID_BEAT_DETECTION_V2, PcmFormat(44100, 2, 16), layout);
        Stream(effect, track.sound);
        const int32_t during = ReadyCount(effect.Effect());
        // An interleaved block of null and zero bytes ends the stream, but its planar counterpart
        // must not. The unchanged count shows that nothing was released by it.
        uint8_t* const planes[] = {nullptr, nullptr};
        EXPECT_EQ(effect.Effect().ProcessPlanar(planes, 0, planes, nullptr), S_OK);
        EXPECT_EQ(ReadyCount(effect.Effect()), during) << "an ended stream would release all";
        // The comparison serves as the index: planar results go to slot 1 and interleaved ones to
        // slot 0. The strictly larger size in the next check proves that hits were still held back
        // until the real end.
        byLayout[layout == host::Layout::kPlanar] = EndAndTake(effect.Effect());
        EXPECT_GT(byLayout[layout == host::Layout::kPlanar].size(), std::size_t(during));
    }
    EXPECT_EQ(byLayout[0], byLayout[1]);
}

TEST(BeatDetectionV2, NeverReportsAHitBeforeTheStream) {
    // A kick on the very first sample has no silence before it to rise from, so any correction
    // towards an earlier time would go below zero. The first report must be exactly 0, even for a
    // clip of 0.6 s.
    for (const double seconds : {0.6, 1.0, 2.0}) {
        Signal clip(Seconds(seconds));
        AddKick(clip, 0, kRate, 0.9);
        auto effect = Open(DSP_ID_BEAT_DETECTION_V2, FloatFormat(kRate, 1));
        Stream(effect, Mono(clip));
        const Times times = EndAndTake(effect.Effect());
        ASSERT_FALSE(times.empty()) << seconds;
        EXPECT_EQ(times.front(), 0) << seconds;
    }
}

}  // namespace
}  // namespace sonavex::test
