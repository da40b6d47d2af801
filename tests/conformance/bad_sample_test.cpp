// What every effect does with one NaN or infinity in a float stream: it spoils only the audio near
// it, and the rest comes out as if the sample had been 0.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "tests/conformance/awkward_hosts.h"
#include "tests/conformance/subjects.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

constexpr std::size_t kBadFrame = Seconds(2.0) + 321;  // within a block
constexpr double kSpoiledSeconds = 0.25;
constexpr double kSettledSeconds = 1.0;
constexpr double kDifferenceDb = -60.0;  // below the programme

/// A few seconds of a recorded song over faint noise.
const Sound& Song() {
    static const Sound song = [] {
        const Sound recorded = RecordedSong(kSongs[0]);
        Sound excerpt{recorded.rate};
        for (std::size_t c = 0; c < recorded.channels.size(); ++c) {
            const SignalView part = Slice(recorded[c], 0, Seconds(5.0));
            excerpt.channels.push_back(
                Mix(part, WhiteNoise(0.001, part.size(), static_cast<uint32_t>(c + 1))));
        }
        return excerpt;
    }();
    return song;
}

Sound WithSampleAtBadFrame(float value) {
    Sound sound = Song();
    for (Signal& channel : sound.channels) channel[kBadFrame] = value;
    return sound;
}

/// How a host hands the stream over. The example's driver uses the layout that an effect prefers;
/// the other one is tried without the checking intermediary, which knows no change of channels.
/// The formats that the effect is offered differ on the last two, but not the stream that it takes.
enum class Path { kOwnLayout, kOtherLayout, kInPlace, kAfterARefusedFormat, kWithoutBlockAlign };

const char* NameOf(Path path) {
    switch (path) {
        case Path::kOwnLayout: return "its own layout";
        case Path::kOtherLayout: return "the other layout";
        case Path::kInPlace: return "in place";
        case Path::kAfterARefusedFormat: return "after a refused format";
        case Path::kWithoutBlockAlign: return "offered without a block align";
    }
    return "";
}

std::unique_ptr<IEffectInstance> Through(Path path, std::unique_ptr<IEffectInstance> effect) {
    switch (path) {
        case Path::kOwnLayout:
            return std::make_unique<KeepsBadSamplesAsTheyWere>(std::move(effect));
        case Path::kOtherLayout: return effect;
        case Path::kInPlace: return std::make_unique<InPlace>(std::move(effect));
        case Path::kAfterARefusedFormat:
            return std::make_unique<TriesAFormatWithoutChannels>(std::move(effect));
        case Path::kWithoutBlockAlign:
            return std::make_unique<LeavesOutTheBlockAlign>(std::move(effect));
    }
    return effect;
}

/// The effect's recipe in blocks of 100 ms.
Applied Use(const Subject& subject, const Sound& input, Path path) {
    host::EffectEntry entry = subject.Entry();
    if (path == Path::kOtherLayout) {
        entry.layout = entry.layout == host::Layout::kPlanar ? host::Layout::kInterleaved
                                                             : host::Layout::kPlanar;
    }
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Outcome outcome = host::Run(Through(path, TheLibrary().CreateEffect(entry.id)), entry,
                                      {.settings = subject.settings, .blockFrames = Seconds(0.1)},
                                      source, output, report);
    return {ToSound(output), report.str(), std::move(outcome.record)};
}

/// Where a sample of the input comes out, for effects that change the length.
std::size_t OutputFrame(const Subject& subject, double inputFrame) {
    return static_cast<std::size_t>(std::max(inputFrame * subject.lengthRatio, 0.0));
}

void ExpectFiniteAwayFromTheBadFrame(const Subject& subject, const Sound& output) {
    const std::size_t first = OutputFrame(subject, kBadFrame - Seconds(kSpoiledSeconds));
    const std::size_t last = OutputFrame(subject, kBadFrame + Seconds(kSpoiledSeconds));
    for (const Signal& channel : output.channels) {
        EXPECT_TRUE(AllFinite(Slice(channel, 0, first)));
        EXPECT_TRUE(AllFinite(Slice(channel, last)));
    }
}

void ExpectSameAfterwards(const Subject& subject, const Sound& expected, const Sound& actual) {
    ASSERT_EQ(actual.channels.size(), expected.channels.size());
    ASSERT_EQ(actual.Frames(), expected.Frames());
    if (expected.Frames() == 0) return;  // an analysis, whose results are compared instead
    const std::size_t from = OutputFrame(subject, kBadFrame + Seconds(kSettledSeconds));
    for (std::size_t c = 0; c < expected.channels.size(); ++c) {
        const SignalView clean = Slice(expected[c], from), spoiled = Slice(actual[c], from);
        Signal difference(clean.size());
        for (std::size_t i = 0; i < clean.size(); ++i) difference[i] = spoiled[i] - clean[i];
        EXPECT_LT(RmsDb(difference), RmsDb(Song()[c % Song().channels.size()]) + kDifferenceDb)
            << "channel " << c;
    }
}

TEST_P(EveryEffect, KeepsANanOrAnInfinityToTheAudioNearIt) {
    const Subject& subject = GetParam();
    const Sound zero = WithSampleAtBadFrame(0.0f);
    for (const Path path : {Path::kOwnLayout, Path::kOtherLayout, Path::kInPlace}) {
        SCOPED_TRACE(NameOf(path));
        Applied clean;
        try {
            clean = Use(subject, zero, path);
        } catch (const host::Error& error) {
            const bool takesOneLayout = std::string(error.what()).ends_with("(E_NOTIMPL)");
            if (path == Path::kOtherLayout && takesOneLayout) continue;
            throw;
        }
        for (const float value : {NAN, INFINITY}) {
            SCOPED_TRACE(value);
            const Applied spoiled = Use(subject, WithSampleAtBadFrame(value), path);
            ExpectFiniteAwayFromTheBadFrame(subject, spoiled.sound);
            EXPECT_EQ(spoiled.report, clean.report);
            EXPECT_EQ(spoiled.record, clean.record);
            if (subject.isRepeatable) ExpectSameAfterwards(subject, clean.sound, spoiled.sound);
        }
    }
}

/// Equal, with a NaN equal to a NaN.
bool AreSame(const Sound& a, const Sound& b) {
    if (a.channels.size() != b.channels.size()) return false;
    return std::ranges::equal(a.channels, b.channels, [](const Signal& x, const Signal& y) {
        return std::ranges::equal(
            x, y, [](float p, float q) { return p == q || (std::isnan(p) && std::isnan(q)); });
    });
}

/// A refused format leaves the effect with the one it had, and one that it repairs is still taken.
TEST_P(EveryEffect, TreatsABadSampleAlikeWhateverFormatsItWasOffered) {
    const Subject& subject = GetParam();
    if (!subject.isRepeatable) GTEST_SKIP() << "its output differs from run to run";
    const Sound spoiled = WithSampleAtBadFrame(NAN);
    const Applied plain = Use(subject, spoiled, Path::kOwnLayout);
    for (const Path path : {Path::kAfterARefusedFormat, Path::kWithoutBlockAlign}) {
        SCOPED_TRACE(NameOf(path));
        const Applied offered = Use(subject, spoiled, path);
        EXPECT_TRUE(AreSame(offered.sound, plain.sound));
        EXPECT_EQ(offered.record, plain.record);
    }
}

}  // namespace
}  // namespace sonavex::test
