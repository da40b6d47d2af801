#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/job.h"

namespace sonavex::host {

/// Tries an effect as a host would, with short clips driven by its recipe at the default settings:
/// which sample encodings, channel counts and rates it takes, and how late an impulse comes out.
void ProbeEffect(const Library& library, const EffectEntry& entry, std::ostream& out);

/// The frames by which the effect's output comes late in `format` under the user's settings, as
/// the probe measures it; nothing where no pulse comes out, or where two come out unequally late.
std::optional<long> MeasureFixedDelay(const Library& library, const EffectEntry& entry,
                                      const std::vector<std::string>& settings,
                                      const AudioFormat& format);

}  // namespace sonavex::host
