// What every effect promises about sound, whatever its settings, format and block sizes.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <thread>

#include "driver/param_text.h"
#include "tests/conformance/awkward_hosts.h"
#include "tests/conformance/subjects.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// A rate that every effect takes, and low enough to be quick.
constexpr uint32_t kCommonRate = 16000;

// Runs the subject's recipe with its own settings. Left at 0, the block size gives the usual run
// that other block sizes and hosts are compared with. A refused setting or format surfaces as
// host::Error, which tests that allow a refusal catch themselves.
Applied Use(const Subject& subject, const Sound& input, std::size_t blockFrames = 0,
            uint32_t bits = kFloatSamples) {
    return RunRecipe(subject.name, input,
                     {.settings = subject.settings, .blockFrames = blockFrames}, bits);
}

// A sound without channels or frames passes too; it is the length check that notices absent
// frames.
bool IsFinite(const Sound& sound) {
    return std::ranges::all_of(sound.channels, AllFinite);
}

// The slack is in seconds, so it grows with the rate. At 16 kHz, 11200 frames with a ratio of 2
// and a slack of 0.01 s must become 22400 frames, give or take 160.
void ExpectPromisedLength(const Subject& subject, const Sound& input, const Sound& output) {
    EXPECT_NEAR(output.Frames(), subject.lengthRatio * input.Frames(),
                subject.slackSeconds * input.rate);
}

// Does nothing for effects that differ from run to run, or whose tolerance is infinite because
// their sound depends on the blocks. Otherwise only the frames that both sounds have are compared,
// since a difference in length is judged by ExpectPromisedLength with its own slack.
void ExpectSameSound(const Subject& subject, const Sound& expected, const Sound& actual) {
    if (!subject.isRepeatable || std::isinf(subject.blockTolerance)) return;
    // Has to be fatal, as the loop indexes both sounds by the same channel. It leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(actual.channels.size(), expected.channels.size());
    const std::size_t frames = std::min(expected.Frames(), actual.Frames());
    for (std::size_t c = 0; c < expected.channels.size(); ++c) {
        EXPECT_LE(MaxDifference(Slice(expected[c], 0, frames), Slice(actual[c], 0, frames)),
                  subject.blockTolerance);
    }
}

/// Runs the effect's own recipe, but through an instance that is tampered with.
template <typename Proxy>
Sound UseThrough(const Subject& subject, const Sound& input) {
    // The proxy must be constructible from the effect instance alone. Settings are the same as in
    // Use and the block size is left at its default, so a difference from the usual result comes
    // from the proxy.
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(std::make_unique<Proxy>(TheLibrary().CreateEffect(subject.Entry().id)),
              subject.Entry(), {.settings = subject.settings}, source, output, report);
    return ToSound(output);
}

// Each assigned id must have exactly one subject and each unassigned id none, so a forgotten or
// doubled entry fails. DSP_ID_LEVELER has to be the highest id: one added above it is checked only
// once this bound moves.
TEST(Conformance, CoversEveryAssignedId) {
    for (DSP_ID id = 0; id <= DSP_ID_LEVELER; ++id) {
        const auto count = std::ranges::count(
            Subjects(), id, [](const Subject& subject) { return subject.Entry().id; });
        EXPECT_EQ(count, IsAssignedEffectId(id) ? 1 : 0) << id;
    }
}

TEST_P(EveryEffect, StaysFiniteWithEachParameterAtItsLimitsAndDefault) {
    const Subject& subject = GetParam();
    const Sound input = Programme(0.3, kCommonRate, 2);
    auto probe = Open(subject.Entry().id, FloatFormat(kCommonRate, 2));
    const std::vector<std::string_view> names = host::Split(subject.Entry().parameters);
    uint32_t count = 0;
    ASSERT_EQ(probe.Effect().GetParamCount(&count), S_OK);
    // Names are matched to parameters by position, so a list of another length would put limits on
    // the wrong parameter.
    ASSERT_EQ(names.size(), count);

    for (uint32_t index = 0; index < count; ++index) {
        const ParamInfo info = host::InfoOf(probe.Effect(), index);
        if (names[index].starts_with('.') || !host::RangeOf(info)) continue;
        for (const ParamSlot& slot : {info.min, info.max, info.defaultValue}) {
            std::ostringstream setting;
            // Seventeen digits bring a double back unchanged from text. A float limit of 0.1 is
            // really 0.10000000149011612, and the default six digits would turn it into a slightly
            // different number.
            setting << names[index] << '=' << std::setprecision(17) << host::ToNumber(info, slot);
            // A new copy for each value, so that a run departs from the subject's usual settings
            // in one parameter only. The added setting comes last, after the usual ones.
            Subject variant = subject;
            variant.settings.push_back(setting.str());
            try {
                EXPECT_TRUE(IsFinite(Use(variant, input).sound)) << setting.str();
            } catch (const host::Error& error) {
                // An advertised limit may depend on another setting, but processing may not fail.
                EXPECT_EQ(std::string(error.what()).find("processing"), std::string::npos)
                    << setting.str();
            }
        }
    }
}

// Each effect may choose its formats, but whatever it accepts must come out finite and at the
// promised length. The list mixes unusual rates, odd channel counts and integer samples of 8 to 32
// bits.
TEST_P(EveryEffect, RefusesAFormatOrProcessesItProperly) {
    const struct {
        uint32_t rate, channels, bits;
    } formats[] = {
        {8000, 1, kFloatSamples},
        {11025, 3, kFloatSamples},
        {22050, 5, kFloatSamples},
        {8000, 8, kFloatSamples},
        {16000, 7, kFloatSamples},
        {16000, 6, kFloatSamples},
        {44100, 2, kFloatSamples},
        {48000, 4, kFloatSamples},
        {96000, 1, kFloatSamples},
        {192000, 2, kFloatSamples},
        {8000, 2, 8},
        {44100, 1, 16},
        {32000, 6, 24},
        {48000, 2, 32},
    };
    const Subject& subject = GetParam();
    int processed = 0;
    for (const auto& [rate, channels, bits] : formats) {
        SCOPED_TRACE(testing::Message()
                     << rate << " Hz, " << channels << " channels, " << bits << " bits");
        const Sound input = Programme(0.15, rate, channels);
        try {
            const Sound output = Use(subject, input, 0, bits).sound;
            EXPECT_TRUE(IsFinite(output));
            ExpectPromisedLength(subject, input, output);
            ++processed;
        } catch (const host::Error&) {
        }
    }
    // Refusals are swallowed above, so without this an effect that refused every format would
    // pass.
    EXPECT_GE(processed, 2);
}

TEST_P(EveryEffect, KeepsItsLengthAndSoundAtAnyBlockSize) {
    const Subject& subject = GetParam();
    const Sound input = Programme(0.7, kCommonRate, 2);
    const Applied usual = Use(subject, input);
    ExpectPromisedLength(subject, input, usual.sound);
    // For 11200 frames these give one frame per call, eleven blocks of 997 with 233 frames left
    // over, and everything in a single block. As 997 is prime, its blocks do not line up with
    // internal frames of a power of two.
    for (const std::size_t blockFrames : {1, 997, 1 << 20}) {
        SCOPED_TRACE(blockFrames);
        const Applied other = Use(subject, input, blockFrames);
        ExpectPromisedLength(subject, input, other.sound);
        ExpectSameSound(subject, usual.sound, other.sound);
    }
}

TEST_P(EveryEffect, KeepsItsLengthAndSoundForAwkwardHosts) {
    const Subject& subject = GetParam();
    const Sound input = Programme(0.7, kCommonRate, 2);
    const Sound usual = Use(subject, input).sound;
    const auto expectSame = [&](const char* host, const Sound& output) {
        SCOPED_TRACE(host);
        ExpectPromisedLength(subject, input, output);
        ExpectSameSound(subject, usual, output);
    };
    expectSame("uneven blocks", UseThrough<UnevenBlocks>(subject, input));
    expectSame("too little room", UseThrough<TooLittleRoom>(subject, input));
    expectSame("in place", UseThrough<InPlace>(subject, input));
}

TEST_P(EveryEffect, WorksAfterANewFormatAndUnderChangingSettings) {
    const Subject& subject = GetParam();
    const Sound input = Programme(0.7, kCommonRate, 2);
    const Sound reformatted = UseThrough<SecondFormat>(subject, input);
    EXPECT_TRUE(IsFinite(reformatted));
    // Only half of the promised length is asked for, and the sound is not compared: 11200 frames
    // at a ratio of 1 must give at least 5600.
    EXPECT_GE(reformatted.Frames(), subject.lengthRatio * input.Frames() / 2);
    EXPECT_TRUE(IsFinite(UseThrough<RestlessSettings>(subject, input)));
}

TEST_P(EveryEffect, TakesAMinuteInOneBlock) {
    const Subject& subject = GetParam();
    const Sound input = Programme(60.0, 8000, subject.name == "pan-ramp" ? 2 : 1);
    // The block is as long as the input, so all 480000 frames arrive together and buffers sized
    // for ordinary blocks are put to the test.
    const Sound output = Use(subject, input, input.Frames()).sound;
    EXPECT_TRUE(IsFinite(output));
    ExpectPromisedLength(subject, input, output);
}

TEST_P(EveryEffect, SurvivesSilenceSubnormalsFullScaleNanAndInfinity) {
    const Subject& subject = GetParam();
    const Sound programme = Programme(0.3, kCommonRate, 2);
    // 1e-41 lies below the smallest normal float, about 1.2e-38, and is therefore subnormal.
    for (const float value : {0.0f, 1e-41f, 1.0f, NAN, INFINITY}) {
        Sound throughout = programme, once = programme;
        // 32 frames of the value and 32 of its negative make a square wave of 250 Hz at 16 kHz,
        // the same in both channels. The other input keeps the programme and has the value in a
        // single sample of one channel.
        for (std::size_t i = 0; i < programme.Frames(); ++i)
            throughout.channels[0][i] = throughout.channels[1][i] = i % 64 < 32 ? value : -value;
        once.channels[0][2000] = value;
        for (const Sound& input : {throughout, once}) {
            const Sound output = Use(subject, input).sound;
            // A finite input must give a finite output. After NaN or infinity the output may be
            // non-finite, but its length is still held to the promise.
            EXPECT_TRUE(IsFinite(output) || !std::isfinite(value)) << value;
            ExpectPromisedLength(subject, input, output);
        }
    }
}

TEST_P(EveryEffect, SixteenInstancesOnEightThreadsGiveTheResultOfOne) {
    const Subject& subject = GetParam();
    const Sound input = Programme(0.25, kCommonRate, 2);
    const Applied alone = Use(subject, input);
    // Declared after the input and the lone result, so it is destroyed first: its threads are
    // joined while what they hold by reference still exists.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int instance = 0; instance < 2; ++instance) {
                const Applied together = Use(subject, input);
                // Exact equality, with no tolerance, because the runs differ only in what goes on
                // beside them; state shared between instances would show here. The report must
                // match even for effects whose sound is not repeatable.
                EXPECT_TRUE(together.sound == alone.sound || !subject.isRepeatable);
                EXPECT_EQ(together.report, alone.report);
            }
        });
    }
}

}  // namespace
}  // namespace sonavex::test
