/*
 * Fills a table with one period of a sine or triangle, scaled from 0..1 to the caller's limits and
 * rotated to the start phase.
 */
#include "framework/builtin/modulation/lfo.h"

#include <cmath>
#include <numbers>

namespace sonavex {
namespace {

/// In 0..1.
double ShapeAt(LfoShape shape, std::size_t k, std::size_t length) {
    const float halfTurns = static_cast<float>(k) / static_cast<float>(length) * 2.0f;
    if (shape == LfoShape::kSine) return (std::sin(halfTurns * std::numbers::pi) + 1.0) * 0.5;
    // By quarters: up from 0.5 to 1, down to 0 over two, then back up. With length 8, entry 2
    // gives 1.
    switch (4 * k / length) {
        case 0: return halfTurns + 0.5;
        case 3: return halfTurns - 1.5;
        default: return 1.5 - halfTurns;
    }
}

}  // namespace

void BuildLfoTable(LfoShape shape, std::span<float> table, float low, float high,
                   float startPhase) {
    const std::size_t length = table.size();
    // Radians become the nearest entry: kLfoLowestPhase in 1000 entries gives 750.
    const auto first = static_cast<std::size_t>(
        std::floor(startPhase / std::numbers::pi * 0.5 * static_cast<double>(length) + 0.5));
    for (std::size_t n = 0; n < length; ++n) {
        table[n] =
            static_cast<float>(low + (high - low) * ShapeAt(shape, (first + n) % length, length));
    }
}

}  // namespace sonavex
