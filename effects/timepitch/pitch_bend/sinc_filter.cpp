/*
 * Evaluates a windowed sinc between samples along two paths. At a scale of 1 with enough samples
 * on both sides, it blends two prepared rows of coefficients. Otherwise it sums two wings outwards
 * from the position, stepping through the table in fixed point. The constructor fills the table
 * and then derives the rows from it.
 */
#include "effects/timepitch/pitch_bend/sinc_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

#include "dsp/kaiser.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

constexpr double kKaiserBeta = 10.0;

/// Places in the table are counted in fixed point, with this many steps to an entry.
constexpr int kFractionBits = 32;
constexpr double kStepsPerEntry = uint64_t{1} << kFractionBits;

}  // namespace

SincFilter::SincFilter(std::size_t zeroCrossings, std::size_t pointsPerCrossing)
    : m_zeroCrossings(zeroCrossings),
      m_pointsPerCrossing(pointsPerCrossing),
      m_table(zeroCrossings * pointsPerCrossing + 1, 1.0) {
    const double windowPeak = BesselI0(kKaiserBeta);
    // Entry 0 keeps its initial 1.0, the limit of the sinc there, as the formula would divide by
    // zero.
    for (std::size_t j = 1; j < m_table.size(); ++j) {
        const double crossings = static_cast<double>(j) / static_cast<double>(pointsPerCrossing);
        const double share = crossings / static_cast<double>(zeroCrossings);
        const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - share * share)) / windowPeak;
        m_table[j] =
            std::sin(std::numbers::pi * crossings) / (std::numbers::pi * crossings) * window;
    }
    ArrangePhases();
}

void SincFilter::ArrangePhases() {
    // One row more than there are points gives the last phase a successor to blend with. Each row
    // runs from the farthest earlier sample to the farthest later one, matching the order of the
    // signal.
    for (std::size_t phase = 0; phase <= m_pointsPerCrossing; ++phase) {
        for (std::size_t back = m_zeroCrossings; back-- > 0;)
            m_phases.push_back(static_cast<float>(m_table[back * m_pointsPerCrossing + phase]));
        for (std::size_t ahead = 1; ahead <= m_zeroCrossings; ++ahead)
            m_phases.push_back(static_cast<float>(m_table[ahead * m_pointsPerCrossing - phase]));
    }
}

double SincFilter::Interpolate(std::span<const float> samples, double position,
                               double scale) const {
    // Position 10.25 splits after sample 10: the earlier wing starts at distance 0.25, the later
    // one at 0.75.
    const auto whole = static_cast<std::size_t>(position);
    const double fraction = position - static_cast<double>(whole);
    const std::span<const float> before = samples.first(whole + 1);
    const std::span<const float> after = samples.subspan(whole + 1);
    if (scale == 1.0 && std::min(before.size(), after.size()) >= m_zeroCrossings) {
        return InterpolateAtFullBand(
            samples.subspan(before.size() - m_zeroCrossings, 2 * m_zeroCrossings), fraction);
    }
    // A lower cut-off widens the kernel by 1 / scale, and the factor in front keeps the level.
    return scale * (SumWing(before.rbegin(), before.rend(), fraction, scale) +
                    SumWing(after.begin(), after.end(), 1.0 - fraction, scale));
}

double SincFilter::InterpolateAtFullBand(std::span<const float> neighbours, double fraction) const {
    const double place = fraction * static_cast<double>(m_pointsPerCrossing);
    // With 535 points, a fraction of 0.25 gives place 133.75: row 133 plus 0.75 of the way to row
    // 134. The bound keeps the later row inside the table even if the product rounds up to 535.
    const std::size_t phase = std::min(static_cast<std::size_t>(place), m_pointsPerCrossing - 1);
    const auto rows = std::span(m_phases).subspan(phase * neighbours.size());
    const double earlier = numeric::Dot(neighbours, rows);
    const double later = numeric::Dot(neighbours, rows.subspan(neighbours.size()));
    return earlier + (place - static_cast<double>(phase)) * (later - earlier);
}

template <typename Iterator>
double SincFilter::SumWing(Iterator nearest, Iterator end, double distance, double scale) const {
    const double stepsPerSample = scale * static_cast<double>(m_pointsPerCrossing) * kStepsPerEntry;
    const auto stride = static_cast<int64_t>(stepsPerSample);
    // Stopping short of the last entry keeps entry[1] within the table.
    const auto limit = static_cast<int64_t>(m_table.size() - 1) << kFractionBits;
    double sum = 0.0;
    for (auto place = static_cast<int64_t>(distance * stepsPerSample);
         place < limit && nearest != end; place += stride, ++nearest) {
        // The high bits of the place select the entry, and the low 32 bits are the fraction
        // towards the next.
        const double* entry = &m_table[place >> kFractionBits];
        const double between = static_cast<uint32_t>(place) * (1.0 / kStepsPerEntry);
        sum += *nearest * (entry[0] + between * (entry[1] - entry[0]));
    }
    return sum;
}

}  // namespace sonavex
