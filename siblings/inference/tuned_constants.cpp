#include "siblings/inference/tuned_constants.h"

#include <cstdlib>
#include <string>

namespace sonavex::models {

float TunedConstant(std::string_view name, float value) {
    const char* overrides = std::getenv("SONAVEX_MODEL_CONSTANTS");
    if (overrides == nullptr) return value;
    std::string_view rest(overrides);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
        const std::string text(pair.substr(equals + 1));
        char* end = nullptr;
        const float parsed = std::strtof(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0') return parsed;
    }
    return value;
}

}  // namespace sonavex::models
