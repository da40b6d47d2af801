#pragma once

#include <cmath>

namespace sonavex {

inline constexpr int kSemitonesPerOctave = 12;

/// The frequency ratio of an interval.
inline double SemitonesToRatio(double semitones) {
    return std::exp2(semitones / kSemitonesPerOctave);
}

}  // namespace sonavex
