/*
 * Turns a gain curve into the kernel of one channel's convolution. Design checks the points, sorts
 * them and closes the ends of the band, then has Fir2 make the taps and hands them on as floats.
 * Each failure returns before SetKernel.
 */
#include "effects/dynamics/eq_match/match_filter.h"

#include <algorithm>
#include <cmath>

namespace sonavex::eqmatch {
namespace {

// Being even, this order gives an odd count of taps, so Fir2 never raises it and Design can take
// any result but kDone as a failure.
constexpr std::size_t kOrder = 2048;
constexpr float kEpsilon = 2.2204e-16f;

bool HasValidGain(const CurvePoint& point) {
    return std::isfinite(point.gain) && point.gain >= 0.0f;
}

bool AtSameFrequency(const CurvePoint& a, const CurvePoint& b) {
    return std::abs(a.frequency - b.frequency) < kEpsilon;
}

/// Each inner point ends one stretch of the response and, a hair higher, begins the next.
std::vector<Breakpoint> ToBreakpoints(std::span<const CurvePoint> curve) {
    // An exact repeat would be a step to Fir2, which spreads it over a wide ramp. Points at 0, 0.5
    // and 1 become 0, 0.5, 0.500001 and 1.
    constexpr double kHair = 1e-6;
    std::vector<Breakpoint> response;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        response.push_back({curve[i].frequency, curve[i].gain});
        if (i > 0 && i + 1 < curve.size())
            response.push_back({curve[i].frequency + kHair, curve[i].gain});
    }
    return response;
}

}  // namespace

MatchFilter::DesignResult MatchFilter::Design(std::vector<CurvePoint> curve) {
    if (curve.empty()) return DesignResult::kNoPoints;
    if (!std::ranges::all_of(curve, HasValidGain)) return DesignResult::kInvalidGain;
    std::ranges::sort(curve, {}, &CurvePoint::frequency);
    if (curve.front().frequency < 0.0f || curve.back().frequency - 1.0f > kEpsilon)
        return DesignResult::kFrequencyOutOfRange;
    // Comparing neighbours is enough only because the points are sorted by now.
    if (std::ranges::adjacent_find(curve, AtSameFrequency) != curve.end())
        return DesignResult::kRepeatedFrequency;

    if (curve.front().frequency > kEpsilon) curve.insert(curve.begin(), {0.0f, 1.0f});
    if (1.0f - curve.back().frequency > kEpsilon) curve.push_back({1.0f, 1.0f});

    std::vector<double> taps;
    if (m_design.Fir2(kOrder, ToBreakpoints(curve), taps) != FirDesignState::Result::kDone)
        return DesignResult::kDesignFailed;
    m_processor->SetKernel(std::vector<float>(taps.begin(), taps.end()));
    return DesignResult::kDone;
}

}  // namespace sonavex::eqmatch
