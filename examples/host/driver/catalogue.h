#pragma once

#include <span>
#include <string_view>

#include "driver/job.h"

namespace sonavex::host {

/// Every effect, by family.
std::span<const EffectEntry> Catalogue();

/// By name or by id. Throws for an unknown one.
const EffectEntry& FindEffect(std::string_view nameOrId);

}  // namespace sonavex::host
