// What every effect gives back of a voice: ended as the manual says, all of it, on time; and the
// same stream whatever setting is given its own value on the way.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "driver/param_text.h"
#include "tests/conformance/awkward_hosts.h"
#include "tests/conformance/subjects.h"
#include "tests/support/ended_voice.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// How the end of a voice ended alone is held to the same frames of the voice going on: sample
/// for sample, or where its last frames are made from more than the frames at hand (from what a
/// longer stream would have brought after them: a pitch or a speed changed by frames that overlap,
/// a decision that looks ahead, a block that is analysed whole; or from the whole recording: a
/// level, a learnt profile), by level.
struct Hold {
    double equalDb = 40.0;      ///< The difference this far below the sound.
    double levelDb = INFINITY;  ///< Or the level within this over the last 100 ms,
    double dipDb = 6.0;         ///< and at worst this far down in any 10 ms of them.
    bool ByLevel() const { return std::isfinite(levelDb); }
};
constexpr Hold kSamples{};
constexpr Hold ByLevel(double levelDb = 3.0) {
    return {.levelDb = levelDb};
}

struct Ending {
    std::string_view effect;
    std::vector<std::string> settings;
    double lengthRatio = 1.0;
    Hold hold = kSamples;
};

/// Settings beside each effect's usual ones: the strongest of what the effect does to a stream's
/// end, and those that once lost audio there. Splices end a stream alone on its own last frames,
/// where a longer stream's are made from what follows.
const Ending kMoreEndings[] = {
    {"pitch-shift", {"step=6"}, 1.0, ByLevel(1.0)},
    {"pitch-shift", {"step=-6"}, 1.0, ByLevel(1.0)},
    {"time-stretch", {"speed=0.5", "keep-pitch=0"}, 2.0},
    {"tailor", {"tempo=0.25"}, 4.0, ByLevel(2.0)},
    {"tailor", {"pitch=12"}, 1.0, ByLevel(2.0)},
    {"tailor", {"rate=0.5"}, 2.0},
    // At 8 kHz a voice 18 semitones down ends 3.7 dB below the same voice going on.
    {"voice-changer", {"fine-pitch=1", "semitones=-18"}, 1.0, ByLevel(4.5)},
    {"voice-changer", {"robot=1"}, 1.0, ByLevel(2.0)},
    {"voice-changer", {"semitone-shift=1", "step=3", "fine-pitch=1", "robot=1"}, 1.0, ByLevel(2.0)},
    {"noise-reduction", {"strength=1"}},
};

/// How each effect's end is held at its usual settings, where not sample for sample.
const std::pair<std::string_view, Hold> kUsualHolds[] = {
    {"pitch-shift", ByLevel(1.0)},   // a step of 3 splices
    {"time-stretch", ByLevel(2.0)},  // so does a speed of 0.5 that keeps the pitch
    {"pitch-shift-v2", ByLevel()},    {"time-stretch-v2", ByLevel()}, {"de-click", ByLevel()},
    {"de-reverb", ByLevel()},         {"music-balance", ByLevel()},   {"ambience-match", ByLevel()},
    {"spectral-recovery", ByLevel()}, {"normalise", ByLevel()},       {"leveler", ByLevel()},
    {"volume-leveler", ByLevel()},    {"voice-changer", ByLevel()},   {"dialog-contour", ByLevel()},
    {"de-click-ar", ByLevel()},
};

Hold UsualHold(std::string_view effect) {
    const auto found =
        std::ranges::find(kUsualHolds, effect, &std::pair<std::string_view, Hold>::first);
    return found == std::end(kUsualHolds) ? kSamples : found->second;
}

/// Settings that are an action whenever they are given, so that their own value mid-stream acts
/// again; such cases are skipped.
const std::pair<std::string_view, std::string_view> kSettingsThatAct[] = {
    // Setting the fade's length starts the fade anew, as a new duration starts silence anew.
    {"fade", "length"},
    // Selecting the preset applies it again, and with it its flat noise profile in place of the
    // learnt one (the output moves by up to 0.05).
    {"de-hiss", "preset"},
};

/// Effects whose end is not the end of the voice: they make their own sound, or play it
/// backwards.
const std::set<std::string_view> kNotAVoiceAtTheEnd = {"silence", "noise", "reverse"};

/// Ramps run over a length that the host sets: the same for both streams.
std::vector<std::string> SettingsFor(const Subject& subject, const Sound& longer) {
    std::vector<std::string> settings = subject.settings;
    if (subject.Entry().recipe == host::FindEffect("fade").recipe) {
        // Fade counts float as 16-bit samples.
        const std::size_t frameBytes = subject.name == "fade" ? 4 : 8;
        settings.push_back("length=" + std::to_string(longer.Frames() * frameBytes));
    }
    return settings;
}

constexpr double kCompared = 0.1;  // seconds at the end
constexpr std::size_t kSilentRunFrames = 8;

/// Recorded speech from `startSeconds`, in stereo.
Sound Voice(uint32_t rate, double startSeconds, double seconds) {
    return RecordedVoiceEnding({.rate = rate,
                                .seconds = seconds,
                                .moreSeconds = 0.0,
                                .startSeconds = startSeconds,
                                .stereo = true})
        .alone;
}

/// Voiced at its start and at its end, and for half a second after that.
constexpr VoiceCut kVoiceEnding{
    .seconds = 0.7, .moreSeconds = 0.5, .startSeconds = 7.90, .stereo = true};

/// The effect's usual settings, then the others that have lost audio.
std::vector<Ending> EndingsOf(const Subject& subject) {
    std::vector<Ending> endings{
        {subject.name, subject.settings, subject.lengthRatio, UsualHold(subject.name)}};
    for (const Ending& more : kMoreEndings)
        if (more.effect == subject.name) endings.push_back(more);
    return endings;
}

bool GivesAVoice(const Subject& subject) {
    return subject.lengthRatio > 0 && !kNotAVoiceAtTheEnd.contains(subject.name);
}

/// Ends a voice as the manual says, and holds it to the same voice continued.
void ExpectAllOfTheVoiceBack(const Subject& subject, const Ending& ending, const EndedVoice& voice,
                             std::size_t blockFrames) {
    const uint32_t rate = voice.Rate();
    Subject variant = subject;
    variant.settings = ending.settings;
    const host::Request request{.settings = SettingsFor(variant, voice.continued),
                                .blockFrames = blockFrames};
    EndedOutputs ends;
    try {
        ends = {RunRecipe(subject.name, voice.alone, request).sound,
                RunRecipe(subject.name, voice.continued, request).sound};
    } catch (const host::Error& error) {
        // Only a rate that the effect refuses may stop it.
        EXPECT_NE(std::string(error.what()).find("format"), std::string::npos) << error.what();
        return;
    }
    const double promised = ending.lengthRatio * static_cast<double>(voice.alone.Frames());
    const double slackSeconds = ending.settings == subject.settings ? subject.slackSeconds : 0.0;
    EXPECT_NEAR(static_cast<double>(ends.alone.Frames()), promised,
                std::max(slackSeconds * rate, 1.0));
    EXPECT_LE(ends.LeadingSilence(), kSilentRunFrames);
    EXPECT_LE(ends.TrailingSilence(), kSilentRunFrames);

    // The frames that the voice's last 100 ms became.
    const auto end = std::min<std::size_t>(ends.alone.Frames(), std::llround(promised));
    const auto count =
        std::min<std::size_t>(end, std::llround(ending.lengthRatio * kCompared * rate));
    ASSERT_GE(ends.continued.Frames(), end);
    if (ending.hold.ByLevel()) {
        const EndedOutputs::LevelGap gap = ends.LevelGapDb(end - count, count, rate / 100);
        EXPECT_LE(std::abs(gap.overallDb), ending.hold.levelDb);
        EXPECT_LE(gap.worstDb, ending.hold.dipDb);
    } else {
        EXPECT_GE(ends.EqualityDb(end - count, count), ending.hold.equalDb);
    }
}

TEST_P(EveryEffect, GivesBackAllOfAVoiceEndedAsTheManualSays) {
    const Subject& subject = GetParam();
    if (!GivesAVoice(subject)) GTEST_SKIP() << "gives no voice back";
    for (const uint32_t rate : {8000u, 48000u}) {
        VoiceCut cut = kVoiceEnding;
        cut.rate = rate;
        const EndedVoice voice = RecordedVoiceEnding(cut);
        for (const Ending& ending : EndingsOf(subject)) {
            for (const std::size_t blockFrames : {1001u, 4096u}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << blockFrames << ", "
                                                << testing::PrintToString(ending.settings));
                ExpectAllOfTheVoiceBack(subject, ending, voice, blockFrames);
            }
        }
    }
}

/// After one block in the middle of the stream, gives a parameter a new value, or the value that
/// it has.
class SettingMidStream final : public Intermediary {
public:
    /// `blocks` counts the blocks that bring audio, and outlives the instance.
    SettingMidStream(std::unique_ptr<IEffectInstance> effect, uint32_t index, int atBlock,
                     std::optional<double> value, int& blocks)
        : Intermediary(std::move(effect)),
          m_index(index),
          m_atBlock(atBlock),
          m_value(value),
          m_blocks(blocks) {}

private:
    HRESULT Process(Call call) override {
        const HRESULT result = Intermediary::Process(call);
        if (call.in[0] && call.inBytes > 0 && ++m_blocks == m_atBlock) {
            ParamSlot value{};
            if (m_value) {
                value = host::FromNumber(host::InfoOf(*m_effect, m_index), *m_value);
            } else {
                EXPECT_TRUE(Succeeded(m_effect->GetParam(m_index, &value)));
            }
            EXPECT_TRUE(Succeeded(m_effect->SetParam(m_index, &value)));
        }
        return result;
    }

    uint32_t m_index;
    int m_atBlock;
    std::optional<double> m_value;
    int& m_blocks;
};

struct Streamed {
    Sound sound;
    std::string report;
    int blocks;
};

constexpr uint32_t kNoParameter = UINT32_MAX;

Streamed UseWithASettingMidStream(const Subject& subject, const Sound& input, uint32_t index,
                                  int atBlock, std::optional<double> value = {}) {
    int blocks = 0;
    auto proxy = std::make_unique<SettingMidStream>(TheLibrary().CreateEffect(subject.Entry().id),
                                                    index, atBlock, value, blocks);
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(std::move(proxy), subject.Entry(),
              {.settings = subject.settings, .blockFrames = 1001}, source, output, report);
    return {ToSound(output), report.str(), blocks};
}

uint32_t IndexOf(const Subject& subject, std::string_view parameter) {
    const std::vector<std::string_view> names = host::Split(subject.Entry().parameters);
    return static_cast<uint32_t>(std::ranges::find(names, parameter) - names.begin());
}

bool IsSkippedSetting(std::string_view effect, std::string_view setting) {
    const auto names = [&](const auto& entry) {
        return entry.first == effect && entry.second == setting;
    };
    return std::ranges::any_of(kSettingsThatAct, names);
}

TEST_P(EveryEffect, ChangesNothingWhenASettingIsGivenItsOwnValueMidStream) {
    const Subject& subject = GetParam();
    if (!subject.isRepeatable) GTEST_SKIP() << "differs from run to run";
    const Sound input = Voice(16000, 2.3, 2.0);
    const Streamed usual = UseWithASettingMidStream(subject, input, kNoParameter, 0);
    const std::vector<std::string_view> names = host::Split(subject.Entry().parameters);
    auto probe = Open(subject.Entry().id, FloatFormat(16000, 2));
    for (uint32_t index = 0; index < names.size(); ++index) {
        const ParamInfo info = host::InfoOf(probe.Effect(), index);
        ParamSlot current{};
        if (names[index].starts_with('.') || !host::RangeOf(info)) continue;
        if (info.valueType == ParamValueType::kHumLevel) continue;  // read back once per harmonic
        if (Failed(probe.Effect().GetParam(index, &current))) continue;  // cannot be read back
        if (IsSkippedSetting(subject.name, names[index])) continue;
        SCOPED_TRACE(names[index]);
        // In the last pass, where there are several.
        const Streamed again =
            UseWithASettingMidStream(subject, input, index, usual.blocks * 3 / 4);
        EXPECT_EQ(again.sound.Frames(), usual.sound.Frames());
        ASSERT_EQ(again.sound.channels.size(), usual.sound.channels.size());
        for (std::size_t c = 0; c < usual.sound.channels.size(); ++c)
            EXPECT_LE(MaxDifference(again.sound[c], usual.sound[c]), 1e-6) << "channel " << c;
        EXPECT_EQ(again.report, usual.report);
    }
}

/// Longest run of zeros in the output where the other stream has sound.
std::size_t LongestHole(const Sound& sound, const Sound& reference, std::size_t from) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = from; i < std::min(sound.Frames(), reference.Frames()); ++i) {
        const bool hole =
            std::ranges::all_of(sound.channels, [&](const Signal& c) { return c[i] == 0.0f; });
        run = hole ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(SettingMidStream, ANewModeLosesNoFramesAndLeavesNoHole) {
    const struct {
        std::string_view effect;
        std::string_view parameter;
        double value;
    } cases[] = {
        {"de-hiss", "mode", 2},         // the removed part
        {"de-noise", "mode", 2},        // the removed part
        {"ambience-match", "mode", 2},  // the ambience alone
    };
    const Sound input = Voice(16000, 2.3, 2.0);
    for (const auto& [effect, parameter, value] : cases) {
        SCOPED_TRACE(effect);
        const auto& subject = *std::ranges::find(Subjects(), effect, &Subject::name);
        const Streamed usual = UseWithASettingMidStream(subject, input, kNoParameter, 0);
        const int atBlock = usual.blocks * 3 / 4;
        const Streamed changed =
            UseWithASettingMidStream(subject, input, IndexOf(subject, parameter), atBlock, value);
        EXPECT_EQ(changed.sound.Frames(), usual.sound.Frames());
        EXPECT_LE(LongestHole(changed.sound, usual.sound, 0), kSilentRunFrames);
        EXPECT_GT(MaxDifference(changed.sound[0], usual.sound[0]), 0.0);
    }
}

}  // namespace
}  // namespace sonavex::test
