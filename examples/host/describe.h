#pragma once

#include <ostream>

#include "driver/job.h"

namespace sonavex::host {

void ListEffects(std::ostream& out);
/// The effect's parameters as it describes them itself, and its recipe's options.
void DescribeEffect(const Library& library, const EffectEntry& entry, std::ostream& out);

}  // namespace sonavex::host
