#include "probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "driver/param_text.h"
#include "driver/recipes/builtin.h"
#include "driver/recipes/remix.h"
#include "probe_signals.h"

namespace sonavex::host {
namespace {

using namespace probe;

/// The rates that hosts meet, with the extremes of what a format can say about them.
constexpr std::array<uint32_t, 24> kRates{
    1,     2,     8,     63,    100,   1000,  4000,  8000,   11025,  12000,  16000,  22050,
    24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000, 384000, 768000, 8192000};
/// Rates that no host uses, to tell a range from a list.
constexpr std::array<uint32_t, 3> kOddRates{12345, 50001, 100003};
constexpr uint32_t kHighestProbedRate = kRates.back();

/// Long enough for every effect's preferred block, short enough to try hundreds of formats.
constexpr std::size_t kProbeFrames = 4096;

constexpr std::array<uint32_t, 3> kDelayRates{48000, 44100, 96000};
/// Two pulses, in seconds, each in its own half of the clip.
constexpr std::array<double, 2> kPulsesAt{0.5, 1.25};
constexpr double kHalfAt = 0.875;
constexpr double kClipSeconds = 2.0;
/// How much of a pulse must come out, and how far above the mean of the match over the output.
constexpr double kLeastGain = 0.1;
constexpr double kLeastClearance = 20;
/// A de-clicker removes a lone impulse over noise, an adaptive noise reducer holds down one in
/// silence, and a tone burst serves where neither comes through.
constexpr std::array kPulseKinds{PulseKind::kImpulseOverNoise, PulseKind::kImpulseInSilence,
                                 PulseKind::kToneBurst};

/// What Prober::Try answers where the example host, and not the effect, refuses a format.
constexpr auto kHostRefuses = static_cast<HRESULT>(0x80004004);  // E_ABORT

std::string RefusalText(HRESULT result) {
    return result == kHostRefuses ? "(which the example host refuses)"
                                  : "with " + NameOfResult(result);
}

class Prober {
public:
    Prober(const Library& library, const EffectEntry& entry, std::vector<std::string> settings = {})
        : m_library(library), m_entry(entry), m_settings(std::move(settings)) {}

    /// S_OK when a short clip of the format went through, or the code that refused it.
    HRESULT Try(const AudioFormat& format, Layout layout) const {
        Clip input = ClipOf(format, ProbeSignal(kProbeFrames));
        DiscardingSink nowhere;
        return Run(layout, input, nowhere);
    }

    HRESULT Run(Layout layout, Clip& input, Sink& output) const {
        EffectEntry entry = m_entry;
        entry.layout = layout;
        std::ostringstream report;
        try {
            host::Run(m_library, entry, Request{.settings = m_settings}, input, output, report);
            return S_OK;
        } catch (const Error& error) {
            return Failed(error.Code()) ? error.Code() : kHostRefuses;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

    /// Whether SetInputType takes the format, which is cheaper to learn than a run.
    bool SetsFormat(const AudioFormat& format) const {
        return m_library.CreateEffect(m_entry.id)->SetInputType(&format) == S_OK;
    }

    const EffectEntry& Entry() const { return m_entry; }

private:
    const Library& m_library;
    const EffectEntry& m_entry;
    std::vector<std::string> m_settings;
};

/// Values under their keys, in the order each key was first met.
template <typename Key, typename Value>
using Groups = std::vector<std::pair<Key, std::vector<Value>>>;

template <typename Key, typename Value>
void AddToGroup(Groups<Key, Value>& groups, const Key& key, Value value) {
    const auto same = std::ranges::find(groups, key, [](const auto& group) { return group.first; });
    (same == groups.end() ? groups.emplace_back(key, std::vector<Value>{}).second : same->second)
        .push_back(std::move(value));
}

std::string Join(const std::vector<std::string>& words, std::string_view last = " and ") {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? std::string(last) : ", ";
        text += words[i];
    }
    return text;
}

std::string RateText(uint32_t rate) {
    std::ostringstream text;
    if (rate >= 1000 && rate % 10 == 0) {
        text << FormatNumber(rate / 1000.0) << " kHz";
    } else {
        text << rate << " Hz";
    }
    return text.str();
}

std::string EncodingText(const Encoding& encoding) {
    return encoding.isFloat ? "float" : std::string(encoding.name) + " PCM";
}

std::string CountText(uint32_t channels) {
    return std::to_string(channels) + (channels == 1 ? " channel" : " channels");
}

/// The format that the rest of the probe varies: float stereo at 48 kHz where it is taken.
struct Base {
    Encoding encoding;
    uint32_t channels;
    uint32_t rate;
};

std::optional<Base> FindBase(const Prober& prober) {
    for (const uint32_t rate : {48000U, 44100U, 16000U, 8000U}) {
        for (const uint32_t channels : {2U, 1U, 6U, 8U}) {
            for (const Encoding& encoding : kEncodings) {
                if (prober.Try(FormatOf(encoding, rate, channels), prober.Entry().layout) == S_OK)
                    return Base{encoding, channels, rate};
            }
        }
    }
    return std::nullopt;
}

/// "float and 16-bit PCM", "8-, 24- and 32-bit PCM".
std::string EncodingsText(const std::vector<Encoding>& encodings) {
    std::vector<std::string> words;
    for (const Encoding& encoding : encodings) {
        if (encoding.isFloat) words.emplace_back("float");
    }
    std::vector<std::string> widths;
    for (const Encoding& encoding : encodings) {
        if (!encoding.isFloat) widths.push_back(std::to_string(encoding.bits) + "-");
    }
    if (!widths.empty()) {
        widths.back() += "bit PCM";
        words.push_back(Join(widths));
    }
    return Join(words);
}

/// What `apply` hands the effect, which is not always what the effect itself takes.
std::string_view ApplyGives(Samples samples) {
    return samples == Samples::kFloat
               ? "apply hands it every file as float"
               : "apply hands it a PCM file's samples as they are, and any other file's as float";
}

std::string SamplesLine(const Prober& prober, const Base& base) {
    std::vector<Encoding> taken;
    // By the code that refused them, in the order first met.
    Groups<HRESULT, Encoding> refused;
    for (const Encoding& encoding : kEncodings) {
        const HRESULT result =
            prober.Try(FormatOf(encoding, base.rate, base.channels), prober.Entry().layout);
        if (result == S_OK) {
            taken.push_back(encoding);
            continue;
        }
        AddToGroup(refused, result, encoding);
    }
    std::string text = "Samples: the effect takes " + EncodingsText(taken);
    std::vector<std::string> refusals;
    for (const auto& [result, encodings] : refused)
        refusals.push_back(EncodingsText(encodings) + " " + RefusalText(result));
    if (!refusals.empty()) text += " and refuses " + Join(refusals);
    return text + " (" + CountText(base.channels) + ", " + RateText(base.rate) + "); " +
           std::string(ApplyGives(prober.Entry().samples));
}

constexpr std::array<uint32_t, 13> kChannelCounts{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 32, 64};

/// "1 to 8" where no count probed in between is refused, or else the counts one by one.
std::string CountsText(const std::vector<bool>& taken) {
    std::vector<std::string> counts;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (taken[i]) counts.push_back(std::to_string(kChannelCounts[i]));
    }
    if (counts.size() < 3) return counts.empty() ? "none" : Join(counts, " or ");
    const auto first = std::ranges::find(taken, true);
    const auto last = std::ranges::find(taken.rbegin(), taken.rend(), true).base();
    if (std::find(first, last, false) != last) return Join(counts, " or ");
    return counts.front() + " to " + counts.back() + (taken.back() ? ", the most tried" : "");
}

/// Whether each count is taken, and whether the example host refused any.
std::pair<std::vector<bool>, std::vector<bool>> TakenCounts(const Prober& prober, const Base& base,
                                                            Layout layout) {
    std::vector<bool> taken(kChannelCounts.size());
    std::vector<bool> byHost(kChannelCounts.size());
    for (std::size_t i = 0; i < kChannelCounts.size(); ++i) {
        const HRESULT result =
            prober.Try(FormatOf(base.encoding, base.rate, kChannelCounts[i]), layout);
        taken[i] = result == S_OK;
        byHost[i] = result == kHostRefuses;
    }
    return {taken, byHost};
}

std::string ChannelsLine(const Prober& prober, const Base& base) {
    const Layout own = prober.Entry().layout;
    const Layout other = own == Layout::kPlanar ? Layout::kInterleaved : Layout::kPlanar;
    const auto [counts, byHost] = TakenCounts(prober, base, own);
    std::string text = "Channels: " + CountsText(counts);
    if (std::ranges::find(byHost, true) != byHost.end())
        text += "; the example host refuses " + CountsText(byHost);
    const std::string probedWith =
        " (" + EncodingText(base.encoding) + ", " + RateText(base.rate) + ")";
    const std::vector<bool> otherCounts = TakenCounts(prober, base, other).first;
    if (otherCounts != counts) {
        text += std::string(own == Layout::kPlanar ? "; interleaved, " : "; through planes, ") +
                CountsText(otherCounts);
    }
    return text + probedWith;
}

/// The last rate taken between one taken and one refused, found by halving by `isTaken`.
template <typename Test>
uint32_t Bisect(uint32_t taken, uint32_t refused, Test isTaken) {
    while (taken + 1 != refused && refused + 1 != taken) {
        const uint32_t middle = taken / 2 + refused / 2 + (taken % 2 + refused % 2) / 2;
        (isTaken(middle) ? taken : refused) = middle;
    }
    return taken;
}

/// The lowest or highest rate taken between a rate taken and one refused. A run at high rates
/// takes long, so the edge is first looked for by SetInputType alone and then confirmed by runs.
uint32_t FindEdge(const Prober& prober, const Base& base, uint32_t taken, uint32_t refused) {
    const auto format = [&](uint32_t rate) { return FormatOf(base.encoding, rate, base.channels); };
    const auto runs = [&](uint32_t rate) {
        return prober.Try(format(rate), prober.Entry().layout) == S_OK;
    };
    const uint32_t edge =
        Bisect(taken, refused, [&](uint32_t rate) { return prober.SetsFormat(format(rate)); });
    const uint32_t beyond = refused > taken ? edge + 1 : edge - 1;
    if (runs(edge) && (beyond == refused || !runs(beyond))) return edge;
    return Bisect(taken, refused, runs);
}

std::string RatesLine(const Prober& prober, const Base& base) {
    const auto isTaken = [&](uint32_t rate) {
        return prober.Try(FormatOf(base.encoding, rate, base.channels), prober.Entry().layout) ==
               S_OK;
    };
    std::vector<bool> taken(kRates.size());
    for (std::size_t i = 0; i < kRates.size(); ++i) taken[i] = isTaken(kRates[i]);
    const auto first = static_cast<std::size_t>(std::ranges::find(taken, true) - taken.begin());
    const auto last = taken.size() - 1 -
                      static_cast<std::size_t>(
                          std::ranges::find(taken.rbegin(), taken.rend(), true) - taken.rbegin());
    bool isRange = std::all_of(taken.begin() + static_cast<std::ptrdiff_t>(first),
                               taken.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                               [](bool value) { return value; });
    for (const uint32_t rate : kOddRates) {
        if (rate > kRates[first] && rate < kRates[last]) isRange = isRange && isTaken(rate);
    }
    if (!isRange) {
        std::vector<std::string> rates;
        for (std::size_t i = 0; i < kRates.size(); ++i) {
            if (taken[i]) rates.push_back(RateText(kRates[i]));
        }
        return "Rates: only " + Join(rates, " or ") + " of the common rates";
    }
    const uint32_t lowest =
        first == 0 ? 1 : FindEdge(prober, base, kRates[first], kRates[first - 1]);
    if (last + 1 == kRates.size())
        return "Rates: " + RateText(lowest) + " to " + RateText(kHighestProbedRate) +
               ", the highest tried";
    const uint32_t highest = FindEdge(prober, base, kRates[last], kRates[last + 1]);
    return "Rates: " + RateText(lowest) + " to " + RateText(highest);
}

std::string FramesText(long frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

/// "0 frames at 48 kHz; 0 frames at 44.1 kHz" as "0 frames at 48 and 44.1 kHz", for rates in
/// whole tens of hertz.
std::string ByRate(const std::vector<std::pair<std::string, uint32_t>>& findings) {
    Groups<std::string, std::string> groups;
    for (const auto& [finding, rate] : findings) {
        AddToGroup(groups, finding, FormatNumber(rate / 1000.0));
    }
    std::string text;
    for (const auto& [finding, rates] : groups)
        text += (text.empty() ? "" : "; ") + finding + " at " + Join(rates) + " kHz";
    return text;
}

/// What came out of a clip with two pulses at one rate.
struct Delay {
    enum class Kind { kRefused, kNoAudio, kNotThrough, kMeasured } kind;
    /// Of each pulse, in frames: negative where it comes out early.
    std::array<long, kPulsesAt.size()> lates{};
    /// Frames that stay inside once the stream has ended; negative where more come out.
    long shortBy = 0;
};

Delay MeasureDelay(const Prober& prober, const Base& base, uint32_t rate, const Pulse& pulse) {
    const AudioFormat format = FormatOf(base.encoding, rate, base.channels);
    const auto frames = static_cast<std::size_t>(kClipSeconds * rate);
    std::vector<float> pulses(frames);
    for (const double seconds : kPulsesAt) {
        std::ranges::copy(pulse.shape,
                          pulses.begin() + static_cast<std::ptrdiff_t>(seconds * rate));
    }
    Clip input =
        ClipOf(format, pulse.isOverNoise ? NoiseFloor(frames) : std::vector<float>(frames), pulses);
    Clip output;
    if (prober.Run(prober.Entry().layout, input, output) != S_OK) return {Delay::Kind::kRefused};
    if (output.Frames() == 0) return {Delay::Kind::kNoAudio};

    // Each pulse is looked for in its own half, and must stand well clear of all else there.
    Delay delay{Delay::Kind::kMeasured};
    const auto half = static_cast<std::size_t>(kHalfAt * rate);
    for (std::size_t i = 0; i < kPulsesAt.size(); ++i) {
        const Match match =
            FindPulse(output, pulse.shape, i == 0 ? 0 : half, i == 0 ? half : output.Frames());
        if (match.gain < kLeastGain || match.gain < kLeastClearance * match.meanGain)
            return {Delay::Kind::kNotThrough};
        delay.lates[i] = static_cast<long>(match.frame) - static_cast<long>(kPulsesAt[i] * rate);
    }
    delay.shortBy = static_cast<long>(frames) - static_cast<long>(output.Frames());
    return delay;
}

std::string LateText(long late) {
    return FramesText(std::abs(late)) + (late > 0 ? " late" : late < 0 ? " early" : "");
}

/// "9 frames late", "0 frames, ending 2466 frames short", "not fixed: 0 frames, then 49 early".
std::string DelayText(const Delay& delay) {
    std::string text = delay.lates[0] == delay.lates[1] ? LateText(delay.lates[0])
                                                        : "not fixed: " + LateText(delay.lates[0]) +
                                                              ", then " + LateText(delay.lates[1]);
    if (delay.shortBy > 0) text += ", ending " + FramesText(delay.shortBy) + " short,";
    if (delay.shortBy < 0) text += ", ending " + FramesText(-delay.shortBy) + " long,";
    return text;
}

/// Why an effect's output does not follow its input in time, for those whose does not.
std::optional<std::string_view> WithoutDelay(const EffectEntry& entry) {
    if (entry.recipe == recipes::Generate) return "none: the effect makes a signal of its own";
    if (entry.recipe == recipes::Reverse) return "none: each block comes out backwards";
    if (entry.recipe == recipes::RemixToLength)
        return "none: the effect gives no audio, and the host plays the parts of the input that "
               "it plans";
    return std::nullopt;
}

std::string DelayLine(const Prober& prober, const Base& base) {
    if (const auto reason = WithoutDelay(prober.Entry())) return "Delay: " + std::string(*reason);
    const std::string probedWith = EncodingText(base.encoding) + ", " + CountText(base.channels);
    for (const PulseKind kind : kPulseKinds) {
        std::vector<std::pair<std::string, uint32_t>> findings;
        bool isThrough = true;
        for (const uint32_t rate : kDelayRates) {
            const Delay delay = MeasureDelay(prober, base, rate, MakePulse(kind, rate));
            if (delay.kind == Delay::Kind::kNoAudio) return "Delay: none, as it gives no audio";
            isThrough = isThrough && delay.kind != Delay::Kind::kNotThrough;
            if (delay.kind == Delay::Kind::kMeasured) findings.emplace_back(DelayText(delay), rate);
        }
        if (isThrough && !findings.empty()) {
            return "Delay: " + ByRate(findings) + " (" + std::string(NameOf(kind)) + ", " +
                   probedWith + ")";
        }
    }
    return "Delay: none measured, as neither an impulse nor a tone burst comes through (" +
           probedWith + ")";
}

}  // namespace

std::optional<long> MeasureFixedDelay(const Library& library, const EffectEntry& entry,
                                      const std::vector<std::string>& settings,
                                      const AudioFormat& format) {
    const auto encoding = std::ranges::find_if(kEncodings, [&](const Encoding& candidate) {
        return candidate.isFloat == IsFloatFormat(format) &&
               candidate.bits == format.wBitsPerSample;
    });
    if (WithoutDelay(entry) || encoding == kEncodings.end()) return std::nullopt;
    const Prober prober(library, entry, settings);
    const Base base{*encoding, format.nChannels, format.nSamplesPerSec};
    for (const PulseKind kind : kPulseKinds) {
        const Delay delay = MeasureDelay(prober, base, base.rate, MakePulse(kind, base.rate));
        if (delay.kind == Delay::Kind::kNotThrough) continue;
        if (delay.kind != Delay::Kind::kMeasured || delay.lates[0] != delay.lates[1])
            return std::nullopt;
        return delay.lates[0];
    }
    return std::nullopt;
}

void ProbeEffect(const Library& library, const EffectEntry& entry, std::ostream& out) {
    const Prober prober(library, entry);
    const std::optional<Base> base = FindBase(prober);
    if (!base) {
        out << "Formats: none of those probed is taken\n";
        return;
    }
    const std::string probedWith =
        " (" + EncodingText(base->encoding) + ", " + CountText(base->channels) + ")";
    out << SamplesLine(prober, *base) << '\n'
        << ChannelsLine(prober, *base) << '\n'
        << RatesLine(prober, *base) << probedWith << '\n'
        << DelayLine(prober, *base) << '\n';
}

}  // namespace sonavex::host
