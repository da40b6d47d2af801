#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/effect_driver.h"
#include "driver/library.h"

namespace sonavex::host {

/// What a user asks of an effect besides its input.
struct Request {
    /// "NAME=VALUE" for parameters, set in this order, and for the options of the effect's recipe.
    std::vector<std::string> settings;
    /// A recording to learn from, for effects that learn.
    Source* reference = nullptr;
    /// A profile or analysis that an earlier run stored, to use in place of learning.
    std::vector<uint8_t> record;
    /// Whether an effect that must learn from something learns from the input itself when nothing
    /// else says what to learn from. Where not, it refuses, naming the options that would say it.
    bool mayLearnFromInput = true;
    /// 0 for the effect's preferred size.
    std::size_t blockFrames = 0;
    std::function<void(double)> onProgress;
};

struct Outcome {
    /// What the effect learnt, in a form that Request::record takes.
    std::vector<uint8_t> record;
    double busySeconds = 0.0;
};

struct Job;

/// How an effect is driven from its input to its result.
using Recipe = void (*)(Job& job);

enum class Samples { kFloat, kFilesOwn };

/// What the host knows about an effect.
struct EffectEntry {
    DSP_ID id;
    std::string_view name;
    std::string_view summary;
    /// The names of the parameters by index, separated by spaces. One that starts with '.' is the
    /// recipe's business and cannot be set by the user.
    std::string_view parameters;
    Recipe recipe;
    /// Further settings, which the recipe reads itself, as "NAME=FORM" separated by spaces.
    std::string_view options = {};
    Layout layout = Layout::kPlanar;
    /// What a sound file is read as.
    Samples samples = Samples::kFloat;
};

/// The words of one of those lists.
std::vector<std::string_view> Split(std::string_view text, char separator = ' ');

/// One run of an effect. When the recipe starts, the format and the user's parameters are set.
struct Job {
    /// The last value that the user gave for a parameter or an option.
    std::optional<std::string_view> Setting(std::string_view name) const;
    std::optional<double> Number(std::string_view name) const;
    /// An option of the form START:END in seconds, as frames of `source`.
    std::optional<FrameRange> Stretch(std::string_view name, const Source& source) const;
    /// Throws, unless the request allows learning from the input, that the effect needs `what`,
    /// which `options` give.
    void NeedLesson(std::string_view what, std::string_view options) const;
    /// Sets the user's parameters; again, for an effect that forgets them between passes.
    void ApplySettings();
    /// Streams a source for its side effects, with the output thrown away.
    void Analyse(Source& source, FrameRange range = {},
                 const std::function<void()>& beforeLastBlock = {});

    const EffectEntry& entry;
    const Request& request;
    EffectDriver& effect;
    Source& input;
    Sink& output;
    /// For the results of an analysis, as plain text.
    std::ostream& report;
    /// Becomes Outcome::record.
    std::vector<uint8_t> record = {};
};

/// Runs the recipe on a new instance of the entry's effect.
Outcome Run(std::unique_ptr<IEffectInstance> instance, const EffectEntry& entry,
            const Request& request, Source& input, Sink& output, std::ostream& report);

inline Outcome Run(const Library& library, const EffectEntry& entry, const Request& request,
                   Source& input, Sink& output, std::ostream& report) {
    return Run(library.CreateEffect(entry.id), entry, request, input, output, report);
}

}  // namespace sonavex::host
