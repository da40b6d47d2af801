/*
 * Looks up a named constant in an environment variable and falls back to the caller's value when
 * there is no usable override. The variable is read and scanned again on each call, and nothing is
 * cached. Both precisions share one template and differ in the parser they pass, so a double is
 * not rounded through float.
 */
#include "siblings/inference/tuned_constants.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace sonavex::models {
namespace {

/// The text that the overrides give `name`, if they give it any.
std::optional<std::string> OverrideOf(std::string_view name) {
    const char* overrides = std::getenv("SONAVEX_MODEL_CONSTANTS");
    if (overrides == nullptr) return std::nullopt;
    std::string_view rest(overrides);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        // For "a=1,b=2" the first pass takes "a=1" and leaves "b=2"; the last pair has no comma
        // and empties `rest`, which ends the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        // Names must match exactly, spaces included, and the first matching pair wins.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
    }
    return std::nullopt;
}

template <typename Number, typename Parse>
Number Tuned(std::string_view name, Number value, Parse parse) {
    const std::optional<std::string> text = OverrideOf(name);
    if (!text) return value;
    char* end = nullptr;
    const Number parsed = parse(text->c_str(), &end);
    // The whole text must be a number: "0.5x" stops at the x and gives `value`.
    return end != text->c_str() && *end == '\0' ? parsed : value;
}

}  // namespace

float TunedConstant(std::string_view name, float value) {
    return Tuned(name, value, [](const char* text, char** end) { return std::strtof(text, end); });
}

double TunedConstant(std::string_view name, double value) {
    return Tuned(name, value, [](const char* text, char** end) { return std::strtod(text, end); });
}

}  // namespace sonavex::models
