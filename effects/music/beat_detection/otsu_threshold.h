#pragma once

#include <span>

namespace sonavex::beats {

/// The value that splits `values` into two classes of the largest between-class variance: those
/// at or above it and the rest. The first such value on ties; 0 for none.
double OtsuThreshold(std::span<const double> values);

}  // namespace sonavex::beats
