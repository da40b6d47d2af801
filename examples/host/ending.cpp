/*
 * Reports how a stream through an effect is ended and what gets lost there. DescribeEnding has
 * Measure run the same generated music at three lengths for each rate, with the effect wrapped in
 * Watched, which logs the process calls and the parameters set. The log tells what ended the
 * stream and how much that gave, while the output clips tell of zeros and levels. The two longer
 * streams show how many output frames an input frame makes, and the shortest is judged by that. A
 * rate that yields no finding is printed as a dash.
 */
#include "ending.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/param_text.h"
#include "driver/recipes/builtin.h"

namespace sonavex::host {
namespace {

// Their order is the order of the figures in each line of the report, and the arrays of findings
// have the same size.
constexpr std::array<uint32_t, 2> kRates{48000, 8000};
constexpr std::size_t kBlockFrames = 4096;
constexpr uint32_t kChannels = 2;
/// The stream that is ended, and two longer ones that show how long it should have come out.
constexpr double kStreamSeconds = 0.7;
// The shorter comes first, because Measure subtracts its unsigned frame count from that of the
// second.
constexpr std::array<double, 2> kLongerSeconds{1.2, 1.7};
constexpr double kComparedSeconds = 0.1;
/// Runs of zeros up to this long are sound that passes through zero.
constexpr std::size_t kSilentRunFrames = 8;

/// A chord of buzzing notes that changes every 150 ms over faint noise, in stereo with the right
/// channel a little later and softer: sound at every frame, like music, made the same each time.
std::vector<float> MusicLike(uint32_t rate, double seconds) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr std::array<double, 5> kNotesHz{220.0, 277.2, 329.6, 246.9, 293.7};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const auto sample = [&](std::size_t i) {
        const double t = static_cast<double>(i) / rate;
        const double noteHz = kNotesHz[static_cast<std::size_t>(t / 0.15) % kNotesHz.size()];
        double sum = 0.0;
        // The guard tests the note's own harmonics, though the second voice lies half as high
        // again. Its highest tone is 6 * 1.5 * 329.6 = 2966 Hz, still under the 4000 Hz that the
        // lower rate can carry.
        for (int k = 1; k <= 6 && k * noteHz < rate / 2.0; ++k)
            sum += std::sin(2 * kPi * k * noteHz * t) / k +
                   0.5 * std::sin(2 * kPi * k * 1.5 * noteHz * t) / k;
        // The noise is computed from the frame number and not from a running generator, so a
        // longer stream starts with exactly the samples of a shorter one. Measure relies on that
        // when it compares levels at the same frames.
        uint32_t seed = static_cast<uint32_t>(i) * 2654435761u + 12345u;
        seed ^= seed >> 13;
        const double noise = static_cast<double>(seed % 2001) / 1000.0 - 1.0;
        // The harmonics add up to less than 2.45 * 1.5 = 3.68, so a sample stays below 0.45 and
        // never reaches full scale.
        return static_cast<float>(0.12 * sum + 0.003 * noise);
    };
    std::vector<float> samples(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        // Reading 3 frames ahead on the left is what makes the right channel late.
        samples[i * kChannels] = sample(i + 3);
        samples[i * kChannels + 1] = 0.8f * sample(i);
    }
    return samples;
}

/// One call of a run, as the effect saw it.
struct Call {
    // Kept apart from a size of zero, since EndedBy names a null input and an empty block
    // differently.
    bool nullInput;
    std::size_t inBytes;
    std::size_t outBytes;
};

/// The calls that a run makes of an effect, and the parameters that it sets between them.
struct Log {
    std::vector<Call> calls;
    /// Each parameter set, with the number of calls made before it.
    std::vector<std::pair<uint32_t, std::size_t>> settings;
};

/// Passes every operation on to the effect and writes down the calls.
class Watched final : public IEffectInstance {
public:
    // The log is held by reference and must outlive this object, which is handed over to the run.
    Watched(std::unique_ptr<IEffectInstance> effect, Log& log)
        : m_effect(std::move(effect)), m_log(log) {}

    HRESULT SetInputType(const AudioFormat* format) override {
        return m_effect->SetInputType(format);
    }
    HRESULT GetInputType(AudioFormat* format) override { return m_effect->GetInputType(format); }
    HRESULT GetBufferInfo(BufferInfo* info) override { return m_effect->GetBufferInfo(info); }
    HRESULT GetParamCount(uint32_t* count) override { return m_effect->GetParamCount(count); }
    bool QueryParamFlag(const uint32_t* index) override { return m_effect->QueryParamFlag(index); }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override {
        return m_effect->GetParamInfo(index, info);
    }
    HRESULT SetParam(uint32_t index, const void* value) override {
        // Written down before the effect answers, so a refused setting is logged too. One set
        // between the third and the fourth call is stored with 3.
        m_log.settings.emplace_back(index, m_log.calls.size());
        return m_effect->SetParam(index, value);
    }
    HRESULT GetParam(uint32_t index, void* value) override {
        return m_effect->GetParam(index, value);
    }
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override {
        const HRESULT result = m_effect->ProcessData(in, inBytes, out, outBytes);
        // Noted after the call, when the result and the number of bytes given are known.
        Note(!in, inBytes, result, outBytes);
        return result;
    }
    HRESULT Reset() override { return m_effect->Reset(); }
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override {
        const HRESULT result = m_effect->ProcessPlanar(inPlanes, inBytes, outPlanes, outBytes);
        Note(!inPlanes || !inPlanes[0], static_cast<int64_t>(inBytes), result, outBytes);
        return result;
    }
    DSP_ID GetEffectId() override { return m_effect->GetEffectId(); }

private:
    void Note(bool nullInput, int64_t inBytes, HRESULT result, const int32_t* outBytes) {
        // A failed call, a missing count or a negative count is logged as giving nothing.
        const std::size_t given = Succeeded(result) && outBytes && *outBytes > 0 ? *outBytes : 0;
        m_log.calls.push_back(
            {nullInput, nullInput ? 0 : static_cast<std::size_t>(std::max<int64_t>(inBytes, 0)),
             given});
    }

    std::unique_ptr<IEffectInstance> m_effect;
    Log& m_log;
};

struct Streamed {
    Log log;
    Clip input;
    Clip output;
};

std::optional<Streamed> RunFor(const Library& library, const EffectEntry& entry,
                               const std::vector<std::string>& settings, uint32_t rate,
                               double seconds) {
    Streamed run{{}, Clip(rate, kChannels, MusicLike(rate, seconds)), {}};
    std::ostringstream report;
    try {
        // The log and both clips belong to `run`, outside the try block, so they remain after the
        // wrapped effect is gone.
        host::Run(std::make_unique<Watched>(library.CreateEffect(entry.id), run.log), entry,
                  Request{.settings = settings, .blockFrames = kBlockFrames}, run.input, run.output,
                  report);
    } catch (const Error&) {
        // Only Error counts as a refusal; another exception goes on to the caller.
        return std::nullopt;
    }
    return run;
}

/// What ends the stream: the settings given for the last block that brings audio or after it,
/// then the calls after it.
std::string EndedBy(const EffectEntry& entry, const Log& log) {
    const auto brings = [](const Call& call) { return !call.nullInput && call.inBytes > 0; };
    const auto last = std::ranges::find_if(log.calls.rbegin(), log.calls.rend(), brings);
    if (last == log.calls.rend()) return "nothing";
    // The distance to rend() is one more than the index: if the last of 5 calls is empty and the
    // one before it brings audio, the distance is 4 and the index 3.
    const auto lastIndex = static_cast<std::size_t>(log.calls.rend() - last) - 1;
    const auto before = std::find_if(std::next(last), log.calls.rend(), brings);
    // The number of calls up to and including the audio block before the last one. Settings logged
    // with at least this count came after that block. With a single audio block it is 0, and every
    // setting counts.
    const std::size_t previous =
        before == log.calls.rend() ? 0 : static_cast<std::size_t>(log.calls.rend() - before);

    const std::vector<std::string_view> names = Split(entry.parameters);
    std::vector<std::string> steps;
    for (const auto& [index, callsBefore] : log.settings) {
        if (callsBefore < previous || index >= names.size()) continue;
        // The test serves as the offset: true skips the one leading dot, false skips nothing.
        std::string name =
            "`" + std::string(names[index].substr(names[index].starts_with('.'))) + "`";
        // A parameter set more than once is named once, at the place of its first setting.
        if (std::ranges::find(steps, name) == steps.end()) steps.push_back(name);
    }
    // The calls after the last audio are counted by kind, so their order is not kept: null inputs
    // are named ahead of empty blocks.
    std::size_t empty = 0, null = 0;
    for (std::size_t i = lastIndex + 1; i < log.calls.size(); ++i)
        (log.calls[i].nullInput ? null : empty) += 1;
    if (null > 0)
        steps.push_back(null == 1 ? "a null input" : "null inputs (" + std::to_string(null) + ")");
    if (empty > 0)
        steps.push_back(empty == 1 ? "one empty block"
                                   : "empty blocks (" + std::to_string(empty) + ")");
    if (steps.empty()) return "nothing";
    std::string text = steps.front();
    for (std::size_t i = 1; i < steps.size(); ++i) text += ", then " + steps[i];
    return text;
}

/// The frames that the last block gives beyond its share of `perFrame` output frames a frame of
/// input, and those that the calls after it give.
std::size_t EndingFrames(const Streamed& run, double perFrame) {
    const Log& log = run.log;
    const auto last =
        std::ranges::find_if(log.calls.rbegin(), log.calls.rend(),
                             [](const Call& call) { return !call.nullInput && call.inBytes > 0; });
    const std::size_t inFrameBytes = run.input.Format().nBlockAlign;
    const std::size_t outFrameBytes = run.output.Format().nBlockAlign;
    // Leaves before the division by the output's frame size below.
    if (last == log.calls.rend() || outFrameBytes == 0) return 0;
    const std::size_t lastIn = last->inBytes / inFrameBytes;
    const auto share =
        static_cast<std::size_t>(std::lround(perFrame * static_cast<double>(lastIn)));
    const std::size_t lastOut = last->outBytes / outFrameBytes;
    // With one output frame per input frame, a last block of 832 frames that gives 1000 counts 168
    // here, and 1024 more from later calls make 1192. A block that gives less than its share
    // counts 0, as the unsigned difference would wrap.
    std::size_t frames = lastOut > share ? lastOut - share : 0;
    for (auto call = log.calls.rbegin(); call != last; ++call)
        frames += call->outBytes / outFrameBytes;
    return frames;
}

// A frame is silent when all its channels are exactly zero, so even the faintest noise ends a run.
bool IsSilent(std::span<const float> samples, std::size_t frame, std::size_t channels) {
    return std::ranges::all_of(samples.subspan(frame * channels, channels),
                               [](float x) { return x == 0.0f; });
}

std::size_t LeadingZeros(const Clip& clip) {
    const std::size_t channels = clip.Format().nChannels;
    std::size_t frames = 0;
    while (frames < clip.Frames() && IsSilent(clip.Samples(), frames, channels)) ++frames;
    return frames;
}

std::size_t TrailingZeros(const Clip& clip) {
    const std::size_t channels = clip.Format().nChannels;
    std::size_t frames = 0;
    // Counts back from the last frame. A clip of nothing but zeros gives its whole length, here as
    // in LeadingZeros.
    while (frames < clip.Frames() && IsSilent(clip.Samples(), clip.Frames() - 1 - frames, channels))
        ++frames;
    return frames;
}

double LevelDb(const Clip& clip, std::size_t first, std::size_t count) {
    const std::size_t channels = clip.Format().nChannels;
    double energy = 0.0;
    for (const float x : clip.Samples().subspan(first * channels, count * channels))
        energy += double{x} * x;
    // The mean square over all channels in decibels: a steady 0.1 gives -20 dB. The floor keeps
    // the logarithm finite, so silence reads -200 dB. The count must not be 0, which Measure
    // ensures by leaving early on an empty output.
    return 10 * std::log10(std::max(energy / static_cast<double>(count * channels), 1e-20));
}

/// What one rate shows of a stream's end.
struct Finding {
    std::size_t endingFrames;
    double lastLevelDb;  ///< The last 100 ms against the same frames of a longer stream.
    // Negative when the output is longer than that.
    long shortFrames;    ///< Against the length that the longer streams show.
    std::size_t leadingZeros;
    std::size_t trailingZeros;
};

/// Nothing where the effect gives no audio or refuses the rate.
std::optional<Finding> Measure(const Library& library, const EffectEntry& entry,
                               const std::vector<std::string>& settings, uint32_t rate,
                               std::string& endedBy) {
    std::optional<Streamed> alone = RunFor(library, entry, settings, rate, kStreamSeconds);
    std::optional<Streamed> longer = RunFor(library, entry, settings, rate, kLongerSeconds[0]);
    std::optional<Streamed> longest = RunFor(library, entry, settings, rate, kLongerSeconds[1]);
    if (!alone || !longer || !longest || alone->output.Frames() == 0) return std::nullopt;
    // The first rate that works fills this in, so the text describes 48000 Hz unless that rate
    // gave no result.
    if (endedBy.empty()) endedBy = EndedBy(entry, alone->log);

    // Where the longer streams lose as much as this one at their ends, their difference gives the
    // length that the effect makes of a frame of input.
    const auto frames = [](const Streamed& run) {
        return static_cast<double>(run.output.Frames());
    };
    // At 48000 Hz the inputs differ by 24000 frames. If the outputs differ by 48000, each input
    // frame makes 2, and the 33600 frames of the short stream promise 67200. A fixed loss at the
    // end cancels out in the difference.
    const double perFrame = (frames(*longest) - frames(*longer)) /
                            static_cast<double>(longest->input.Frames() - longer->input.Frames());
    const double promised = perFrame * static_cast<double>(alone->input.Frames());

    const std::size_t end = alone->output.Frames();
    // That is 4800 frames at 48000 Hz and 800 at 8000 Hz, or the whole output if it is shorter.
    const std::size_t compared =
        std::min<std::size_t>(end, static_cast<std::size_t>(kComparedSeconds * rate));
    Finding finding{EndingFrames(*alone, perFrame), 0.0, std::lround(promised - frames(*alone)),
                    LeadingZeros(alone->output), TrailingZeros(alone->output)};
    // The longer output must reach at least as far and have as many channels for the same frames
    // to be compared; otherwise the level stays at 0.0. A tail that fades out early comes out
    // negative.
    if (longer->output.Frames() >= end &&
        longer->output.Format().nChannels == alone->output.Format().nChannels)
        finding.lastLevelDb = LevelDb(alone->output, end - compared, compared) -
                              LevelDb(longer->output, end - compared, compared);
    return finding;
}

// Joins the figures of the rates, such as "512 / 85", or "512 / -" when the second has no finding.
std::string ByRate(const std::array<std::optional<Finding>, 2>& findings, const auto& text) {
    std::string result;
    for (std::size_t r = 0; r < findings.size(); ++r) {
        if (r > 0) result += " / ";
        result += findings[r] ? text(*findings[r]) : "-";
    }
    return result;
}

std::string SignedDb(double db) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    // Rounding comes before the choice of sign, so that -0.04 prints as 0.0 and not as -0.0.
    const double rounded = std::round(db * 10) / 10;
    text << (rounded > 0 ? "+" : rounded < 0 ? "-" : "") << std::abs(rounded);
    return text.str();
}

// A loss is mentioned if either rate shows it, and then the figures of both rates are given.
std::string LostText(const std::array<std::optional<Finding>, 2>& findings) {
    const auto any = [&](const auto& lost) {
        return std::ranges::any_of(findings, [&](const auto& f) { return f && lost(*f); });
    };
    std::vector<std::string> parts;
    // A difference of one frame is let pass. Where one rate is 512 frames short and the other 3
    // too long, the text reads "the last 512 / 0 frames", as the negative figure is raised to 0.
    if (any([](const Finding& f) { return f.shortFrames > 1; }))
        parts.push_back(
            "the last " +
            ByRate(findings,
                   [](const Finding& f) { return std::to_string(std::max(f.shortFrames, 0L)); }) +
            " frames");
    if (any([](const Finding& f) { return f.leadingZeros > kSilentRunFrames; }))
        parts.push_back(
            ByRate(findings, [](const Finding& f) { return std::to_string(f.leadingZeros); }) +
            " zero frames at the start");
    if (any([](const Finding& f) { return f.trailingZeros > kSilentRunFrames; }))
        parts.push_back(
            ByRate(findings, [](const Finding& f) { return std::to_string(f.trailingZeros); }) +
            " zero frames at the end");
    if (parts.empty()) return "nothing";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
    return text;
}

}  // namespace

void DescribeEnding(const Library& library, const EffectEntry& entry,
                    const std::vector<std::string>& settings, std::ostream& out) {
    // Such an effect does not depend on how long an input runs, so comparing streams of several
    // lengths would show nothing.
    if (entry.recipe == recipes::Generate) {
        out << "Ended by: its duration, as it makes a signal of its own\n";
        return;
    }
    std::string endedBy;
    std::array<std::optional<Finding>, 2> findings;
    for (std::size_t r = 0; r < kRates.size(); ++r)
        findings[r] = Measure(library, entry, settings, kRates[r], endedBy);
    // One working rate is enough for a report; this answer is for when both came back empty.
    if (!findings[0] && !findings[1]) {
        out << "Ended by: nothing, as it gives no audio\n";
        return;
    }
    out << "Ended by: " << endedBy << '\n'
        << "Ending gives: "
        << ByRate(findings, [](const Finding& f) { return std::to_string(f.endingFrames); })
        << " frames\n"
        << "Last 100 ms: "
        << ByRate(findings, [](const Finding& f) { return SignedDb(f.lastLevelDb); })
        << " dB against a longer stream\n"
        << "Lost: " << LostText(findings) << '\n';
}

}  // namespace sonavex::host
