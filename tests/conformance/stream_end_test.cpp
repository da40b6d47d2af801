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
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// Settings beside each effect's usual ones that once lost audio at the end of a stream.
struct Ending {
    std::string_view effect;
    std::vector<std::string> settings;
    double lengthRatio = 1.0;
};
const Ending kMoreEndings[] = {
    {"time-stretch", {"speed=0.5", "keep-pitch=0"}, 2.0},
    {"tailor", {"tempo=0.5"}, 2.0},
    {"tailor", {"pitch=12"}},
    {"tailor", {"rate=0.5"}, 2.0},
    {"voice-changer", {"fine-pitch=1", "semitones=-18"}},
    {"voice-changer", {"robot=1"}},
    {"noise-reduction", {}},
};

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

/// Where a stream's last frames are made from more than the frames at hand: from what a longer
/// stream would have brought after them (a pitch or a speed changed by frames that overlap, a
/// decision that looks ahead, a block that is analysed whole), or from the whole recording (a
/// level, a learnt profile). There the end is held to the continued stream's level, not to its
/// samples.
const std::set<std::string_view> kEndsMadeFromMore = {
    "pitch-shift-v2", "time-stretch-v2",   "de-click",    "de-reverb", "music-balance",
    "ambience-match", "spectral-recovery", "normalise",   "leveler",   "volume-leveler",
    "voice-changer",  "dialog-contour",    "de-click-ar",
};
/// The same, for settings that splice: the last splices of a stream ended alone are made from its
/// own last frames, where a longer stream's are made from what follows.
const Ending kSplicedEndings[] = {
    {"pitch-shift", {"step=3"}},
    {"time-stretch", {"speed=0.5"}},
    {"tailor", {"tempo=0.5"}},
    {"tailor", {"pitch=12"}},
};

bool IsEndMadeFromMore(const Ending& ending) {
    return kEndsMadeFromMore.contains(ending.effect) ||
           std::ranges::any_of(kSplicedEndings, [&](const Ending& spliced) {
               return spliced.effect == ending.effect && spliced.settings == ending.settings;
           });
}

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
constexpr double kEqualDb = 40.0;  // the difference this far below the sound
constexpr double kLevelDb = 3.0;   // over all of it, where the level is compared
constexpr double kDipDb = 6.0;     // and in any 10 ms of it
constexpr std::size_t kSilentRunFrames = 8;

/// Halves a 48 kHz recording's rate as often as needed, through a windowed-sinc low-pass.
Signal Decimated(SignalView signal, std::size_t factor) {
    if (factor == 1) return Signal(signal.begin(), signal.end());
    constexpr double kPi = 3.14159265358979323846;
    constexpr std::ptrdiff_t kHalfTaps = 96;
    const double cutoff = 0.45 / static_cast<double>(factor);
    std::vector<double> taps;
    for (std::ptrdiff_t k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const auto x = static_cast<double>(k);
        const double sinc = k == 0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * x) / (kPi * x);
        const double hann = 0.5 + 0.5 * std::cos(kPi * x / (kHalfTaps + 1));
        taps.push_back(sinc * hann);
    }
    Signal out(signal.size() / factor);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < taps.size(); ++j) {
            const auto at = static_cast<std::ptrdiff_t>(i * factor + j) - kHalfTaps;
            if (at >= 0 && at < std::ssize(signal))
                sum += taps[j] * signal[static_cast<std::size_t>(at)];
        }
        out[i] = static_cast<float>(sum);
    }
    return out;
}

/// Recorded speech from `startSeconds`, in stereo with the right channel a little later and
/// softer, so that no channel is the other's copy.
Sound Voice(uint32_t rate, double startSeconds, double seconds) {
    static const Sound kRecording = RecordedSpeech();
    const std::size_t factor = kRecording.rate / rate;
    const SignalView whole = kRecording[0];
    // A margin on each side keeps the filter's edges out of the clip.
    const std::size_t margin = 4096;
    const std::size_t first = Seconds(startSeconds, kRecording.rate) - margin;
    const Signal around =
        Decimated(Slice(whole, first, Seconds(seconds, kRecording.rate) + 2 * margin), factor);
    const std::size_t frames = Seconds(seconds, rate);
    const SignalView left = Slice(around, margin / factor, frames);
    const Signal right = Scaled(Slice(around, margin / factor - 3, frames), 0.8);
    return Stereo(Signal(left.begin(), left.end()), right, rate);
}

/// Voiced at its start and at its end, and for half a second after that.
constexpr double kVoiceStart = 7.90;
constexpr double kVoiceSeconds = 0.7;
constexpr double kContinuedSeconds = 1.2;

std::size_t LeadingSilence(const Sound& sound) {
    std::size_t frames = 0;
    for (; frames < sound.Frames(); ++frames) {
        if (std::ranges::any_of(sound.channels,
                                [&](const Signal& channel) { return channel[frames] != 0.0f; }))
            break;
    }
    return frames;
}

std::size_t TrailingSilence(const Sound& sound) {
    std::size_t frames = 0;
    for (; frames < sound.Frames(); ++frames) {
        const std::size_t i = sound.Frames() - 1 - frames;
        if (std::ranges::any_of(sound.channels,
                                [&](const Signal& channel) { return channel[i] != 0.0f; }))
            break;
    }
    return frames;
}

/// How far below the continued stream the difference lies over the same frames, in dB.
double EqualityDb(const Sound& continued, const Sound& alone, std::size_t first,
                  std::size_t count) {
    double sound = 0.0, difference = 0.0;
    for (std::size_t c = 0; c < alone.channels.size(); ++c) {
        for (std::size_t i = first; i < first + count; ++i) {
            const double a = alone[c][i], b = continued[c][i];
            sound += b * b;
            difference += (a - b) * (a - b);
        }
    }
    if (difference == 0.0) return INFINITY;
    return 10 * std::log10(sound / difference);
}

/// The level of all channels over some frames, in dB.
double LevelDb(const Sound& sound, std::size_t first, std::size_t count) {
    double energy = 0.0;
    for (const Signal& channel : sound.channels)
        for (const float sample : Slice(channel, first, count)) energy += double{sample} * sample;
    return 10 * std::log10(energy / static_cast<double>(count * sound.channels.size()));
}

/// The alone stream's level below the continued one's over those frames, overall and at worst in
/// any 10 ms.
struct LevelGap {
    double overallDb;
    double worstDb;
};

LevelGap LevelGapDb(const Sound& continued, const Sound& alone, std::size_t first,
                    std::size_t count, std::size_t piece) {
    LevelGap gap{LevelDb(continued, first, count) - LevelDb(alone, first, count), -INFINITY};
    for (std::size_t at = first; at + piece <= first + count; at += piece)
        gap.worstDb =
            std::max(gap.worstDb, LevelDb(continued, at, piece) - LevelDb(alone, at, piece));
    return gap;
}

/// The effect's usual settings, then the others that have lost audio.
std::vector<Ending> EndingsOf(const Subject& subject) {
    std::vector<Ending> endings{{subject.name, subject.settings, subject.lengthRatio}};
    for (const Ending& more : kMoreEndings)
        if (more.effect == subject.name) endings.push_back(more);
    return endings;
}

bool GivesAVoice(const Subject& subject) {
    return subject.lengthRatio > 0 && !kNotAVoiceAtTheEnd.contains(subject.name);
}

/// Ends a voice as the manual says, and holds it to the same voice continued.
void ExpectAllOfTheVoiceBack(const Subject& subject, const Ending& ending, const Sound& voice,
                             const Sound& longer, std::size_t blockFrames) {
    const uint32_t rate = voice.rate;
    Subject variant = subject;
    variant.settings = ending.settings;
    const host::Request request{.settings = SettingsFor(variant, longer),
                                .blockFrames = blockFrames};
    Sound alone, continued;
    try {
        alone = RunRecipe(subject.name, voice, request).sound;
        continued = RunRecipe(subject.name, longer, request).sound;
    } catch (const host::Error& error) {
        // Only a rate that the effect refuses may stop it.
        EXPECT_NE(std::string(error.what()).find("format"), std::string::npos) << error.what();
        return;
    }
    const double promised = ending.lengthRatio * static_cast<double>(voice.Frames());
    const double slackSeconds = ending.settings == subject.settings ? subject.slackSeconds : 0.0;
    EXPECT_NEAR(static_cast<double>(alone.Frames()), promised, std::max(slackSeconds * rate, 1.0));
    EXPECT_LE(LeadingSilence(alone), kSilentRunFrames);
    EXPECT_LE(TrailingSilence(alone), kSilentRunFrames);

    // The frames that the voice's last 100 ms became.
    const auto end = std::min<std::size_t>(alone.Frames(), std::llround(promised));
    const auto count =
        std::min<std::size_t>(end, std::llround(ending.lengthRatio * kCompared * rate));
    ASSERT_GE(continued.Frames(), end);
    if (IsEndMadeFromMore(ending)) {
        const LevelGap gap = LevelGapDb(continued, alone, end - count, count, rate / 100);
        EXPECT_LE(std::abs(gap.overallDb), kLevelDb);
        EXPECT_LE(gap.worstDb, kDipDb);
    } else {
        EXPECT_GE(EqualityDb(continued, alone, end - count, count), kEqualDb);
    }
}

TEST_P(EveryEffect, GivesBackAllOfAVoiceEndedAsTheManualSays) {
    const Subject& subject = GetParam();
    if (!GivesAVoice(subject)) GTEST_SKIP() << "gives no voice back";
    for (const uint32_t rate : {8000u, 48000u}) {
        const Sound voice = Voice(rate, kVoiceStart, kVoiceSeconds);
        const Sound longer = Voice(rate, kVoiceStart, kContinuedSeconds);
        for (const Ending& ending : EndingsOf(subject)) {
            for (const std::size_t blockFrames : {1001u, 4096u}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << blockFrames << ", "
                                                << testing::PrintToString(ending.settings));
                ExpectAllOfTheVoiceBack(subject, ending, voice, longer, blockFrames);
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
