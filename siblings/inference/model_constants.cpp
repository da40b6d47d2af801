/*
 * Looks up numbers by name in a list of overrides parsed from an environment variable, and falls
 * back on the value the caller gives.
 */
#include "siblings/inference/model_constants.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sonavex::models {
namespace {

using Overrides = std::vector<std::pair<std::string, double>>;

Overrides ReadOverrides() {
    Overrides overrides;
    const char* text = std::getenv("SONAVEX_MODEL_CONSTANTS");
    if (text == nullptr) return overrides;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view number = pair.substr(equals + 1);
        double value = 0.0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole text after the equals sign must be a finite number: `a=1.5x` and `a= 1` are
        // dropped, as is `a=inf`, which from_chars would accept.
        if (error == std::errc() && end == number.data() + number.size() && std::isfinite(value))
            overrides.emplace_back(pair.substr(0, equals), value);
    }
    return overrides;
}

}  // namespace

double ModelConstant(std::string_view name, double value) {
    // The variable is read once, at the first call; later changes to it have no effect.
    static const Overrides overrides = ReadOverrides();
    // The loop runs to the end, so the last entry of a name wins: `a=1,a=3` gives 3.
    for (const auto& [overridden, overriding] : overrides)
        if (overridden == name) value = overriding;
    return value;
}

}  // namespace sonavex::models
