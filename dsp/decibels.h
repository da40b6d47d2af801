#pragma once

#include <cmath>
#include <concepts>

// Each conversion is computed in the precision of its argument. Zero is minus infinity dB.

namespace sonavex {

template <std::floating_point T>
T DbToGain(T db) {
    return std::pow(T{10}, db / T{20});
}

template <std::floating_point T>
T GainToDb(T gain) {
    return T{20} * std::log10(gain);
}

template <std::floating_point T>
T DbToPower(T db) {
    return std::pow(T{10}, db / T{10});
}

template <std::floating_point T>
T PowerToDb(T power) {
    return T{10} * std::log10(power);
}

}  // namespace sonavex
