#pragma once

namespace sonavex::bench {

/// How sonavex-evaluate-models hands its overrides (as WithOverrides takes them) to its own build
/// of the inference module, which it loads into the same process.
inline constexpr const char* kEvaluatedConstants = "SONAVEX_EVALUATED_CONSTANTS";

}  // namespace sonavex::bench
