#pragma once

#include <ostream>

#include "driver/job.h"

namespace sonavex::host {

/// Tries an effect as a host would, with short clips driven by its recipe at the default settings:
/// which sample encodings, channel counts and rates it takes, and how late an impulse comes out.
void ProbeEffect(const Library& library, const EffectEntry& entry, std::ostream& out);

}  // namespace sonavex::host
