// What one instance does over the life of several streams: a second stream after one that was
// ended as the manual says, the format in force given again mid-stream, and a setting that changes
// the road that the audio takes.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "sonavex/params/time_stretch.h"
#include "tests/conformance/awkward_hosts.h"
#include "tests/conformance/subjects.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// Lends one instance to several runs of the example's driver, each of which owns what it is
/// given.
class Lent final : public IEffectInstance {
public:
    explicit Lent(IEffectInstance& effect) : m_effect(effect) {}

    HRESULT SetInputType(const AudioFormat* format) override {
        return m_effect.SetInputType(format);
    }
    HRESULT GetInputType(AudioFormat* format) override { return m_effect.GetInputType(format); }
    HRESULT GetBufferInfo(BufferInfo* info) override { return m_effect.GetBufferInfo(info); }
    HRESULT GetParamCount(uint32_t* count) override { return m_effect.GetParamCount(count); }
    bool QueryParamFlag(const uint32_t* index) override { return m_effect.QueryParamFlag(index); }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override {
        return m_effect.GetParamInfo(index, info);
    }
    HRESULT SetParam(uint32_t index, const void* value) override {
        return m_effect.SetParam(index, value);
    }
    HRESULT GetParam(uint32_t index, void* value) override {
        return m_effect.GetParam(index, value);
    }
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override {
        return m_effect.ProcessData(in, inBytes, out, outBytes);
    }
    HRESULT Reset() override { return m_effect.Reset(); }
    HRESULT ProcessPlanar(uint8_t* const* in, uint32_t inBytes, uint8_t* const* out,
                          int32_t* outBytes) override {
        return m_effect.ProcessPlanar(in, inBytes, out, outBytes);
    }
    DSP_ID GetEffectId() override { return m_effect.GetEffectId(); }

private:
    IEffectInstance& m_effect;
};

/// Recorded speech from `startSeconds`, in stereo with the right channel a little later and
/// softer, so that no channel is the other's copy.
Sound Voice(double startSeconds, double seconds) {
    static const Sound kRecording = RecordedSpeech();
    const SignalView whole = kRecording[0];
    const std::size_t first = Seconds(startSeconds, kRecording.rate);
    const std::size_t frames = Seconds(seconds, kRecording.rate);
    const SignalView left = Slice(whole, first, frames);
    return Stereo(Signal(left.begin(), left.end()), Scaled(Slice(whole, first - 3, frames), 0.8),
                  kRecording.rate);
}

/// Effects that make their own sound, and ramps, which drop what follows their length until Reset
/// as the manual says.
const std::set<std::string_view> kNotAStreamOfItsInput = {"silence", "noise", "pan-ramp",
                                                          "gain-ramp"};

/// Ramps run over a length that the host sets.
std::vector<std::string> SettingsFor(const Subject& subject, const Sound& input) {
    std::vector<std::string> settings = subject.settings;
    if (subject.Entry().recipe == host::FindEffect("fade").recipe) {
        const std::size_t frameBytes = subject.name == "fade" ? 4 : 8;  // fade counts 16-bit
        settings.push_back("length=" + std::to_string(input.Frames() * frameBytes));
    }
    return settings;
}

Sound RunOn(IEffectInstance& effect, const Subject& subject, const Sound& input) {
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(std::make_unique<Lent>(effect), subject.Entry(),
              {.settings = SettingsFor(subject, input), .blockFrames = 1001}, source, output,
              report);
    return ToSound(output);
}

/// The shift of `signal` against `reference`, in frames, up to `most` either way, where their
/// normalised correlation over a stretch in the middle of the reference is highest.
std::ptrdiff_t LagOf(SignalView reference, SignalView signal, std::ptrdiff_t most) {
    constexpr std::ptrdiff_t kStretch = 4096;
    const auto first = static_cast<std::ptrdiff_t>(reference.size() / 2) - kStretch / 2;
    double bestScore = -INFINITY;
    std::ptrdiff_t best = 0;
    for (std::ptrdiff_t lag = -most; lag <= most; ++lag) {
        if (first + lag < 0 || first + lag + kStretch > std::ssize(signal)) continue;
        double product = 0.0, energy = 0.0;
        for (std::ptrdiff_t i = first; i < first + kStretch; ++i) {
            const double shifted = signal[static_cast<std::size_t>(i + lag)];
            product += reference[static_cast<std::size_t>(i)] * shifted;
            energy += shifted * shifted;
        }
        const double score = energy > 0.0 ? product / std::sqrt(energy) : -INFINITY;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

std::size_t LeadingSilence(const Sound& sound) {
    std::size_t frames = 0;
    while (frames < sound.Frames() &&
           std::ranges::all_of(sound.channels, [&](const Signal& c) { return c[frames] == 0.0f; }))
        ++frames;
    return frames;
}

TEST_P(EveryEffect, GivesASecondStreamAsANewInstanceWouldAfterOneEndedAsTheManualSays) {
    const Subject& subject = GetParam();
    if (subject.lengthRatio == 0 || kNotAStreamOfItsInput.contains(subject.name))
        GTEST_SKIP() << "gives no stream of its input";
    const Sound first = Voice(2.3, 1.0);
    const Sound second = Voice(7.9, 0.7);
    const auto fresh = TheLibrary().CreateEffect(subject.Entry().id);
    const Sound alone = RunOn(*fresh, subject, second);
    for (const bool resetBetween : {false, true}) {
        SCOPED_TRACE(resetBetween ? "with Reset between" : "without Reset");
        const auto instance = TheLibrary().CreateEffect(subject.Entry().id);
        RunOn(*instance, subject, first);
        if (resetBetween) instance->Reset();
        const Sound again = RunOn(*instance, subject, second);

        EXPECT_EQ(again.Frames(), alone.Frames());
        EXPECT_LE(LeadingSilence(again), LeadingSilence(alone) + 1);
        if (again.Frames() > 0 && again != alone) {
            // At most the longest loss measured before, and a little more.
            constexpr std::ptrdiff_t kMostLagFrames = 8000;
            EXPECT_EQ(LagOf(alone[0], again[0], kMostLagFrames), 0);
        }
    }
}

/// Does something to the effect after one block in the middle of the stream.
class MidStream final : public Intermediary {
public:
    using Action = std::function<void(IEffectInstance& effect, const AudioFormat& format)>;

    /// `blocks` counts the blocks that bring audio, and outlives the instance.
    MidStream(std::unique_ptr<IEffectInstance> effect, int atBlock, Action action, int& blocks)
        : Intermediary(std::move(effect)),
          m_atBlock(atBlock),
          m_action(std::move(action)),
          m_blocks(blocks) {}

private:
    HRESULT Process(Call call) override {
        const HRESULT result = Intermediary::Process(call);
        if (call.in[0] && call.inBytes > 0 && ++m_blocks == m_atBlock)
            m_action(*m_effect, m_format);
        return result;
    }

    int m_atBlock;
    Action m_action;
    int& m_blocks;
};

struct Streamed {
    Sound sound;
    std::string report;
    int blocks;
};

Streamed UseWithAnActionMidStream(const Subject& subject, const Sound& input, int atBlock,
                                  MidStream::Action action) {
    int blocks = 0;
    auto proxy = std::make_unique<MidStream>(TheLibrary().CreateEffect(subject.Entry().id), atBlock,
                                             std::move(action), blocks);
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(std::move(proxy), subject.Entry(),
              {.settings = SettingsFor(subject, input), .blockFrames = 1001}, source, output,
              report);
    return {ToSound(output), report.str(), blocks};
}

TEST_P(EveryEffect, ChangesNothingWhenTheFormatInForceIsGivenAgainMidStream) {
    const Subject& subject = GetParam();
    if (!subject.isRepeatable) GTEST_SKIP() << "differs from run to run";
    const Sound input = Voice(2.3, 1.5);
    const auto formatAgain = [](IEffectInstance& effect, const AudioFormat& format) {
        EXPECT_EQ(effect.SetInputType(&format), S_OK);
    };
    const Streamed usual = UseWithAnActionMidStream(subject, input, 0, formatAgain);
    // In the last pass, where there are several.
    const Streamed again =
        UseWithAnActionMidStream(subject, input, usual.blocks * 3 / 4, formatAgain);
    EXPECT_EQ(again.sound.Frames(), usual.sound.Frames());
    ASSERT_EQ(again.sound.channels.size(), usual.sound.channels.size());
    for (std::size_t c = 0; c < usual.sound.channels.size(); ++c)
        EXPECT_EQ(MaxDifference(again.sound[c], usual.sound[c]), 0.0) << "channel " << c;
    EXPECT_EQ(again.report, usual.report);
}

std::size_t LongestSilentRun(const Sound& sound) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = 0; i < sound.Frames(); ++i) {
        const bool silent =
            std::ranges::all_of(sound.channels, [&](const Signal& c) { return c[i] == 0.0f; });
        run = silent ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(KeepPitch, SwitchedEitherWayMidStreamKeepsTheWholeStream) {
    const Subject subject{.name = "time-stretch"};
    const Sound input = Voice(2.3, 1.5);
    constexpr double kSpeed = 0.8;
    for (const bool keptFirst : {true, false}) {
        SCOPED_TRACE(keptFirst ? "on, then off" : "off, then on");
        Subject variant = subject;
        variant.settings = {"speed=0.8", keptFirst ? "keep-pitch=1" : "keep-pitch=0"};
        const Streamed usual = UseWithAnActionMidStream(variant, input, 0, {});
        const auto toggle = [&](IEffectInstance& effect, const AudioFormat&) {
            EXPECT_EQ(TrySet<bool>(effect, params::time_stretch::kKeepPitch, !keptFirst), S_OK);
        };
        const Streamed switched =
            UseWithAnActionMidStream(variant, input, usual.blocks / 2, toggle);
        EXPECT_NEAR(static_cast<double>(switched.sound.Frames()),
                    static_cast<double>(input.Frames()) / kSpeed, 2.0);
        // The recording's quiet moments are silent in 16-bit samples, but no longer so.
        EXPECT_LE(LongestSilentRun(switched.sound), LongestSilentRun(usual.sound) + 8);
        // The stream before the switch is the unswitched one's.
        const std::size_t before = input.Frames() / 3;
        EXPECT_EQ(
            MaxDifference(Slice(switched.sound[0], 0, before), Slice(usual.sound[0], 0, before)),
            0.0);
    }
}

}  // namespace
}  // namespace sonavex::test
