/*
 * Applies overrides given as text to a default set of model constants. One table pairs each name
 * with a setter that knows the member's type; WithOverrides and ConstantNames both read it, so a
 * constant added there can at once be set and listed. WithOverrides splits the text, looks up each
 * name and notes what it applied. The first bad pair throws, so a caller never gets a half-applied
 * result.
 */
#include "bench/models/model_overrides.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace sonavex::bench {
namespace {

using models::ModelConstants;

// Reads a value as the member's own type reads it, so that a value given as the shipped one
// makes the same model.
template <typename Number>
Number Parse(std::string_view name, const std::string& text) {
    // `end` stops at the first character that is not part of the number, so "0.5x" is refused.
    // Empty text leaves it at the terminator and needs its own test; "nan" and a value too large
    // for the type fail isfinite.
    char* end = nullptr;
    const Number value = std::is_same_v<Number, float> ? std::strtof(text.c_str(), &end)
                                                       : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        throw std::invalid_argument(std::string(name) + ": \"" + text + "\" is not a number");
    return value;
}

// The std::function hides the member's type, so that float and double constants fit in one table.
struct Constant {
    const char* name;
    // Sets the constant from its text and answers the shipped value, as text.
    std::function<std::string(ModelConstants&, const std::string&)> set;
};

// `member` answers a reference, so the one function serves both to read the shipped value and to
// write the new one.
template <typename Number>
std::function<std::string(ModelConstants&, const std::string&)> Setter(
    const char* name, Number& (*member)(ModelConstants&)) {
    return [name, member](ModelConstants& constants, const std::string& text) {
        // Read from a fresh object, not from `constants`, so that a name given twice still reports
        // the shipped value the second time.
        ModelConstants shipped;
        std::ostringstream before;
        before << member(shipped);
        member(constants) = Parse<Number>(name, text);
        return before.str();
    };
}

// The plus turns the lambda into a plain function pointer; Setter could not deduce Number from the
// lambda itself.
#define SONAVEX_CONSTANT(name, path)                                                    \
    Constant {                                                                          \
        name, Setter(                                                                   \
                  name, +[](ModelConstants& c) -> decltype(c.path)& { return c.path; }) \
    }

// The names under which the tuning log and scripts/evaluate-models know the constants.
const std::vector<Constant>& Constants() {
    static const std::vector<Constant> kConstants{
        SONAVEX_CONSTANT("pause-over-quiet-noise", denoise.pauses.overQuietNoise),
        SONAVEX_CONSTANT("pause-steady-share", denoise.pauses.steadyShare),
        SONAVEX_CONSTANT("pause-moving-share", denoise.pauses.movingShare),
        SONAVEX_CONSTANT("pause-memory-frames", denoise.pauses.memoryFrames),
        SONAVEX_CONSTANT("speech-music-share", denoise.speech.musicShare),
        SONAVEX_CONSTANT("speech-speech-share", denoise.speech.speechShare),
        SONAVEX_CONSTANT("speech-audible-db", denoise.speech.audibleDb),
        SONAVEX_CONSTANT("speech-inaudible-db", denoise.speech.inaudibleDb),
        SONAVEX_CONSTANT("speech-dense-db", denoise.speech.denseDb),
        SONAVEX_CONSTANT("speech-sparse-db", denoise.speech.sparseDb),
        SONAVEX_CONSTANT("speech-mostly-held", denoise.speech.mostlyHeld),
        SONAVEX_CONSTANT("speech-all-held", denoise.speech.allHeld),
        SONAVEX_CONSTANT("wind.oversubtraction", wind.oversubtraction),
        SONAVEX_CONSTANT("wind.noise-coherence", wind.noiseCoherence),
        SONAVEX_CONSTANT("wind.tone-coherence", wind.toneCoherence),
        SONAVEX_CONSTANT("wind.absent-share", wind.absentShare),
        SONAVEX_CONSTANT("wind.present-share", wind.presentShare),
        SONAVEX_CONSTANT("wind.corner-bin", wind.cornerBin),
        SONAVEX_CONSTANT("wind.shape-cap", wind.shapeCap),
        SONAVEX_CONSTANT("wind.quantile", wind.quantile),
    };
    return kConstants;
}

#undef SONAVEX_CONSTANT

}  // namespace

Overridden WithOverrides(std::string_view overrides) {
    Overridden result;
    while (!overrides.empty()) {
        const std::size_t comma = overrides.find(',');
        const std::string_view pair = overrides.substr(0, comma);
        // Without the test for npos, comma + 1 would wrap to 0 and the last pair would be read
        // again without end.
        overrides =
            comma == std::string_view::npos ? std::string_view() : overrides.substr(comma + 1);
        // Lets a trailing or doubled comma pass.
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            throw std::invalid_argument(std::string(pair) + ": a constant needs NAME=VALUE");
        const std::string name(pair.substr(0, equals)), value(pair.substr(equals + 1));
        const Constant* found = nullptr;
        for (const Constant& constant : Constants())
            if (name == constant.name) found = &constant;
        if (found == nullptr)
            throw std::invalid_argument(name + ": no model has a constant of that name");
        // Pairs are applied in order, so the last of several for one name wins, though each gets
        // its line in `applied`.
        const std::string shipped = found->set(result.constants, value);
        result.applied.push_back(name + "=" + value + " (shipped " + shipped + ")");
    }
    return result;
}

std::vector<std::string> ConstantNames() {
    std::vector<std::string> names;
    for (const Constant& constant : Constants()) names.emplace_back(constant.name);
    return names;
}

}  // namespace sonavex::bench
