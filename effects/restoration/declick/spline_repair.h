#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/declick/waveform_substitution.h"

namespace sonavex::declick {

/// Replaces a click by a smooth B-spline along every fifth of its samples.
class SplineRepair {
public:
    /// Fewer samples do not give a spline enough control points.
    static constexpr int kShortestClick = 25;

    /// Reads the nine samples before the click and the one after it.
    void Repair(std::span<float> x, Stretch click);

private:
    void PickControlPoints(std::span<const float> x, Stretch click);
    /// `u` runs from 0 up to, but not including, the last knot.
    double Evaluate(double u) const;
    int LastKnot() const;

    std::vector<double> m_points;
};

}  // namespace sonavex::declick
