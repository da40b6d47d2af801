#pragma once

#include <cmath>

namespace sonavex {

/// How much of a masker's level reaches a band this many Bark above it (below, when negative), by
/// Schroeder, Atal and Hall.
inline double SpreadingDb(int bandDistance) {
    const double x = bandDistance + 0.474;
    return 15.81 + 7.5 * x - 17.5 * std::sqrt(1.0 + x * x);
}

}  // namespace sonavex
