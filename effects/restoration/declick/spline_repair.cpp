#include "effects/restoration/declick/spline_repair.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sonavex::declick {
namespace {

constexpr int kDegree = 4;
constexpr int kPointSpacing = 5;
constexpr double kOutlierSteps = 10.0;
constexpr double kOutlierDivisor = 5.0;

}  // namespace

void SplineRepair::Repair(std::span<float> x, Stretch click) {
    PickControlPoints(x, click);
    const int steps = click.last - click.first;
    for (int j = 0; j < steps; ++j)
        x[click.first + j] =
            static_cast<float>(Evaluate(static_cast<double>(j) * LastKnot() / steps));
    x[click.last] = static_cast<float>(m_points.back());
}

/// A point that leaps from the one before, measured by the steps ahead of the click, is taken for
/// the click itself and shrunk.
void SplineRepair::PickControlPoints(std::span<const float> x, Stretch click) {
    double usualStep = 0.0;
    for (int j = 0; j < kPointSpacing; ++j)
        usualStep += std::abs(x[click.first - j] - x[click.first - kPointSpacing - j]);
    usualStep /= kPointSpacing;

    const int intervals = (click.last - click.first + 1) / kPointSpacing;
    m_points.assign(1, x[click.first - 1]);
    for (int i = 1; i < intervals; ++i) {
        const double point = x[click.first + i * kPointSpacing];
        const bool leaps = std::abs(point - m_points.back()) > kOutlierSteps * usualStep;
        m_points.push_back(leaps ? point / kOutlierDivisor : point);
    }
    m_points.push_back(x[click.last + 1]);
}

int SplineRepair::LastKnot() const {
    return static_cast<int>(m_points.size()) - kDegree;
}

/// De Boor's algorithm on whole-numbered knots, which are repeated at both ends so that the curve
/// meets its first and last points.
double SplineRepair::Evaluate(double u) const {
    const auto segment = static_cast<int>(u);
    const auto knot = [&](int offset) { return std::clamp(segment + offset, 0, LastKnot()); };
    std::array<double, kDegree + 1> blend;
    std::copy_n(&m_points[segment], blend.size(), blend.begin());
    for (int round = 1; round <= kDegree; ++round) {
        for (int j = kDegree; j >= round; --j) {
            const int left = knot(j - kDegree);
            const double share = (u - left) / (knot(j + 1 - round) - left);
            blend[j] = (1.0 - share) * blend[j - 1] + share * blend[j];
        }
    }
    return blend.back();
}

}  // namespace sonavex::declick
