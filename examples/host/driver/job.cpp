/*
 * Carries out a request for one effect, from its settings to its outcome. Run gives the instance
 * to an EffectDriver, sets the input's format, applies the settings and then calls the entry's
 * recipe, which does the streaming. The recipe reads its own options through the Job and may leave
 * a record there, which Run moves into the Outcome. Names and values are views into the request's
 * strings, so the request must stay unchanged while the Job is in use.
 */
#include "driver/job.h"

#include <algorithm>
#include <utility>

#include "driver/param_text.h"

namespace sonavex::host {
namespace {

// Without a '=', find gives npos and the whole text is the name. The options of an entry,
// "NAME=FORM", are cut by it as well.
std::string_view NameOf(std::string_view setting) {
    return setting.substr(0, setting.find('='));
}

// The first '=' is the one that divides, so a value may contain further ones.
std::string_view ValueOf(std::string_view setting) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string_view::npos)
        throw Error("'" + std::string(setting) + "' is not of the form NAME=VALUE");
    return setting.substr(equals + 1);
}

}  // namespace

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        words.push_back(text.substr(0, text.find(separator)));
        // The last word has no separator after it, so the step is cut to what is left. An empty
        // word between two separators is kept, but one after a final separator is not: "5:" gives
        // one word and "5::6" gives three.
        text.remove_prefix(std::min(words.back().size() + 1, text.size()));
    }
    return words;
}

std::optional<std::string_view> Job::Setting(std::string_view name) const {
    std::optional<std::string_view> value;
    for (const std::string& setting : request.settings) {
        // No early exit, since a later setting of the same name replaces an earlier one.
        if (NameOf(setting) == name) value = ValueOf(setting);
    }
    return value;
}

std::optional<double> Job::Number(std::string_view name) const {
    const auto text = Setting(name);
    return text ? std::optional(ParseNumber(name, *text)) : std::nullopt;
}

std::optional<FrameRange> Job::Stretch(std::string_view name, const Source& source) const {
    const auto text = Setting(name);
    if (!text) return std::nullopt;
    const std::vector<std::string_view> ends = Split(*text, ':');
    if (ends.size() != 2) throw Error(std::string(name) + " takes START:END in seconds");
    const auto frames = static_cast<double>(source.Frames());
    const double first = ParseNumber(name, ends[0]) * source.Format().nSamplesPerSec;
    // An end beyond the source is cut to its length, while a start beyond it is refused below.
    const double last =
        std::min(ParseNumber(name, ends[1]) * source.Format().nSamplesPerSec, frames);
    if (first < 0 || first >= last)
        throw Error(std::string(name) + " names no part of the recording");
    // Both ends are truncated before they are subtracted, so stretches that share a boundary meet
    // without gap or overlap. At 44100 Hz, 0.5:2 gives first 22050 and count 88200 - 22050 =
    // 66150.
    return FrameRange{static_cast<std::size_t>(first),
                      static_cast<std::size_t>(last) - static_cast<std::size_t>(first)};
}

void Job::NeedLesson(std::string_view what, std::string_view options) const {
    if (!request.mayLearnFromInput) {
        throw Error(std::string(entry.name) + " needs " + std::string(what) + "; give it with " +
                    std::string(options));
    }
}

void Job::ApplySettings() {
    const std::vector<std::string_view> parameters = Split(entry.parameters);
    const std::vector<std::string_view> options = Split(entry.options);
    // An effect may judge a value by another setting (a speed by whether the pitch is kept), so
    // one that it refuses is given again once all the others are in, whatever their order.
    std::vector<std::pair<const std::string*, uint32_t>> refused;
    for (const std::string& setting : request.settings) {
        const std::string name(NameOf(setting));
        const std::string_view text = ValueOf(setting);
        // Options belong to the recipe, which reads them through Setting, so they must not reach
        // the effect.
        if (std::ranges::count(options, name, NameOf) > 0) continue;
        const auto found = std::ranges::find(parameters, name);
        if (found == parameters.end() || name.starts_with('.')) {
            throw Error(std::string(entry.name) + " has no parameter '" + name + "'");
        }
        // The position in the entry's list is the parameter's index, so the order of that list
        // must match the effect's own numbering.
        const auto index = static_cast<uint32_t>(found - parameters.begin());
        const ParamSlot value = ParseValue(InfoOf(effect.Effect(), index), name, text);
        // A later value of the same parameter stands in for a refused one.
        std::erase_if(refused, [index](const auto& earlier) { return earlier.second == index; });
        // Only a refusal by SetParam is put off; text that ParseValue rejects ends the run at
        // once.
        if (Failed(effect.Effect().SetParam(index, &value))) refused.emplace_back(&setting, index);
    }
    for (const auto& [setting, index] : refused) {
        // The description is read afresh, so limits that moved with the other settings are the
        // ones that count.
        const ParamSlot value =
            ParseValue(InfoOf(effect.Effect(), index), NameOf(*setting), ValueOf(*setting));
        Check(effect.Effect().SetParam(index, &value), "the effect refuses " + *setting);
    }
}

void Job::Analyse(Source& source, FrameRange range, const std::function<void()>& beforeLastBlock) {
    DiscardingSink nowhere;
    effect.Stream(source, nowhere, range, beforeLastBlock);
}

Outcome Run(std::unique_ptr<IEffectInstance> instance, const EffectEntry& entry,
            const Request& request, Source& input, Sink& output, std::ostream& report) {
    EffectDriver effect(std::move(instance), entry.layout);
    effect.SetBlockFrames(request.blockFrames);
    effect.OnProgress(request.onProgress);
    // The format goes in before the settings, so the effect knows it when it judges their values.
    effect.SetFormat(input.Format());

    Job job{entry, request, effect, input, output, report};
    job.ApplySettings();
    entry.recipe(job);
    return {std::move(job.record), effect.BusySeconds()};
}

}  // namespace sonavex::host
