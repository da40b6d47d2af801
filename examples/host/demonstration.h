#pragma once

#include <ostream>

#include "driver/library.h"

namespace sonavex::host {

/// Runs an effect on a signal made here and says what changed.
void Demonstrate(const Library& library, std::ostream& out);

}  // namespace sonavex::host
