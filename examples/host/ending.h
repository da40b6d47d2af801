#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/job.h"

namespace sonavex::host {

/// Measures how an effect's stream ends when its recipe drives it with `settings` ("NAME=VALUE"),
/// at 48 and 8 kHz in blocks of 4096 frames: what ends it, what the ending brings out, how the
/// last 100 ms compare with those of a longer stream, and what of the stream does not come back.
void DescribeEnding(const Library& library, const EffectEntry& entry,
                    const std::vector<std::string>& settings, std::ostream& out);

}  // namespace sonavex::host
