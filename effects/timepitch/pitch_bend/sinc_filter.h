#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// Reads a signal between its samples.
class IInterpolationFilter {
public:
    virtual ~IInterpolationFilter() = default;

    /// The samples needed on either side of a position at a scale of 1.
    virtual std::size_t HalfLength() const = 0;
    /// `position` lies within `samples`, which are continued by zeros. `scale` is the cut-off as a
    /// share of the Nyquist frequency, above 0 and up to 1; it lengthens the filter in proportion.
    virtual double Interpolate(std::span<const float> samples, double position,
                               double scale) const = 0;
};

/// A Kaiser-windowed sinc, tabulated and read linearly. At a scale of 1 it passes through the
/// samples.
class SincFilter final : public IInterpolationFilter {
public:
    SincFilter(std::size_t zeroCrossings, std::size_t pointsPerCrossing);

    std::size_t HalfLength() const override { return m_zeroCrossings + 1; }
    double Interpolate(std::span<const float> samples, double position,
                       double scale) const override;

private:
    void ArrangePhases();
    /// `neighbours` are the samples within all zero crossings on both sides.
    double InterpolateAtFullBand(std::span<const float> neighbours, double fraction) const;
    template <typename Iterator>
    double SumWing(Iterator nearest, Iterator end, double distance, double scale) const;

    std::size_t m_zeroCrossings;
    std::size_t m_pointsPerCrossing;
    std::vector<double> m_table;
    /// The table again for a scale of 1, where the taps of a position lie a whole crossing apart:
    /// here they are side by side, one row for each point from a sample to the next.
    std::vector<float> m_phases;
};

}  // namespace sonavex
