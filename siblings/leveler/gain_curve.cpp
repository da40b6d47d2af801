/*
 * Turns loudness readings into a smoothed level for each reading, and on request into a gain.
 * Levels are averaged as powers, with pauses and quiet stretches gated out. The goal enters only
 * when a gain is asked for, so changing it needs no new analysis.
 */
#include "siblings/leveler/gain_curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dsp/decibels.h"

namespace sonavex::companion {
namespace {

constexpr double kPausePower = 1e-6;   // -60 LUFS
constexpr double kRelativeGate = 0.1;  // 10 LU
constexpr std::size_t kHalfWindowReadings = 15;
constexpr double kMaxGainDb = 24.0;

bool IsProgramme(double power) {
    return power > kPausePower;
}

// At least one power must exceed the gate, or this divides zero by zero.
double MeanAbove(std::span<const double> powers, double gate) {
    double sum = 0.0;
    double count = 0.0;
    for (const double power : powers) {
        if (power <= gate) continue;
        sum += power;
        ++count;
    }
    return sum / count;
}

/// Leaves out the pauses, and then whatever is far below the rest. Something must be programme.
double GatedLufs(std::span<const double> powers) {
    // The loudest power is at least the mean, so it passes a gate at a tenth of it. For powers
    // 1e-2 and 1e-5 the gate is about 5e-4, and only the first counts.
    const double gate = std::max(kPausePower, MeanAbove(powers, kPausePower) * kRelativeGate);
    return PowerToDb(MeanAbove(powers, gate));
}

// Covers up to 31 readings, about three seconds, fewer near the ends. The centre must be
// programme, so that the gate has something to pass.
double LocalLufs(std::span<const double> powers, std::size_t centre) {
    const std::size_t first = centre - std::min(centre, kHalfWindowReadings);
    const std::size_t end = std::min(centre + kHalfWindowReadings + 1, powers.size());
    return GatedLufs(powers.subspan(first, end - first));
}

}  // namespace

GainCurve::GainCurve(std::span<const double> readings) {
    std::vector<double> powers(readings.size());
    std::ranges::transform(readings, powers.begin(), DbToPower<double>);
    const auto firstProgramme = std::ranges::find_if(powers, IsProgramme);
    // The empty list of levels makes GainDbAt return 0 dB.
    if (firstProgramme == powers.end()) return;

    m_overallLufs = GatedLufs(powers);
    // A pause holds the level before it; one at the very start takes the level after it.
    double level = LocalLufs(powers, firstProgramme - powers.begin());
    m_localLufs.reserve(powers.size());
    for (std::size_t k = 0; k < powers.size(); ++k) {
        if (IsProgramme(powers[k])) level = LocalLufs(powers, k);
        m_localLufs.push_back(level);
    }
}

double GainCurve::GainDbAt(double position, const LevelingGoal& goal) const {
    if (m_localLufs.empty()) return 0.0;
    const std::size_t last = m_localLufs.size() - 1;
    position = std::clamp(position, 0.0, static_cast<double>(last));
    const auto before = static_cast<std::size_t>(position);
    return std::lerp(GainDbFor(m_localLufs[before], goal),
                     GainDbFor(m_localLufs[std::min(before + 1, last)], goal),
                     position - static_cast<double>(before));
}

// Deviations from the overall level survive up to half the range either way. With the default
// goal, overall -23 and local -30, the -7 dB is cut to -1.5 and the gain is 8.5 dB, which lands at
// -21.5.
double GainCurve::GainDbFor(double localLufs, const LevelingGoal& goal) const {
    const double keptDb =
        std::clamp(localLufs - m_overallLufs, -goal.rangeDb / 2, goal.rangeDb / 2);
    return std::clamp(goal.targetLufs + keptDb - localLufs, -kMaxGainDb, kMaxGainDb);
}

}  // namespace sonavex::companion
