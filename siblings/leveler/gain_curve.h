#pragma once

#include <span>
#include <vector>

namespace sonavex::companion {

struct LevelingGoal {
    double targetLufs = -20.0;
    double rangeDb = 3.0;  ///< The spread of loudness that is left.
};

/// The gain over time that levels an analysed recording. It keeps levels, not gains, so the goal
/// may change at any time.
class GainCurve {
public:
    /// 0 dB throughout, as also for a recording that is all pause.
    GainCurve() = default;
    /// From momentary loudness in LUFS, ten readings a second.
    explicit GainCurve(std::span<const double> readings);

    /// `position` counts readings. The first and the last gain hold beyond the ends.
    double GainDbAt(double position, const LevelingGoal& goal) const;

private:
    double GainDbFor(double localLufs, const LevelingGoal& goal) const;

    std::vector<double> m_localLufs;
    double m_overallLufs = 0.0;
};

}  // namespace sonavex::companion
