#pragma once

#include <cstddef>
#include <vector>

#include "effects/timepitch/curve/curve.h"

namespace sonavex {

/// A playback ratio (output samples per input sample) that varies over t = 0..1.
class IRatioProvider {
public:
    virtual ~IRatioProvider() = default;

    /// No ratio is above this, or below its reciprocal.
    virtual double GetMaxRatio() const = 0;
    /// The ratio, or with `values` the curve's own height. 0 outside 0 <= t < 1.
    virtual double RatioAt(double t, bool values) const = 0;
    /// Numbers the stretches of t over which the ratio only rises or only falls.
    virtual std::size_t PieceAt(double t) const = 0;
};

/// Tabulates a window of a spline. A height of +1 raises the pitch by `rangeSemitones`.
class BSplineRatioProvider final : public IRatioProvider {
public:
    /// Entry i stands for x = start + span * i / entries. Where the spline does not pass x, its
    /// last point counts. An empty table answers 0.
    BSplineRatioProvider(const Spline& spline, std::size_t entries, float rangeSemitones,
                         double start, double span);

    double GetMaxRatio() const override { return m_maxRatio; }
    double RatioAt(double t, bool values) const override;
    std::size_t PieceAt(double t) const override;

private:
    std::vector<double> m_ratios;
    std::vector<double> m_values;
    double m_maxRatio;
};

}  // namespace sonavex
