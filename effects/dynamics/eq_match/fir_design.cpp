/*
 * Turns a response given as breakpoints into linear-phase filter taps. Fir2 checks the breakpoints
 * and draws them on an even grid; TransformToTaps then delays that response, transforms it to time
 * and fades it with a Hamming window. A refused response leaves the caller's taps as they were,
 * since they are resized after the last check. The transform and the window are kept in the object
 * and rebuilt when their size changes, so one object cannot serve two designs at once.
 */
#include "effects/dynamics/eq_match/fir_design.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::eqmatch {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// Whether the order would give an even count of taps, whose response is zero at the top, although
/// a gain is wanted there.
bool EvenTapCount(std::size_t order, const Breakpoint& last) {
    // An order of 5 would give 6 taps. Fir2 makes 7 instead when the last gain is not 0.
    return order % 2 == 1 && last.frequency == 1.0 && last.gain != 0.0;
}

std::size_t GridIntervals(std::size_t tapCount) {
    // The inverse transform is twice this long, which leaves room for each tap: 2049 taps give
    // 4096 intervals and a transform of 8192 points.
    return tapCount < 1024 ? 512 : std::bit_ceil(tapCount);
}

/// Draws the response on an even grid. False when the ramp of a step does not fit.
bool SampleResponse(std::span<const Breakpoint> response, std::span<double> grid) {
    const std::ptrdiff_t points = std::ssize(grid);
    const std::ptrdiff_t rampPoints = (points - 1) / 25;
    grid[0] = response.front().gain;
    std::ptrdiff_t first = 0;
    for (std::size_t i = 1; i < response.size(); ++i) {
        const Breakpoint& from = response[i - 1];
        const Breakpoint& to = response[i];
        const double frequency = i + 1 == response.size() ? 1.0 : to.frequency;
        auto last = static_cast<std::ptrdiff_t>(static_cast<double>(points) * frequency) - 1;
        // A ramp is centred on its step and overwrites the end of the stretch before. On 513
        // points, a step at 0.5 finds `first` at 256 and runs from 246 to 266.
        if (to.frequency == from.frequency) {
            first -= rampPoints / 2;
            last = first + rampPoints;
        }
        if (first < 0 || last >= points) return false;
        for (std::ptrdiff_t k = first; k <= last; ++k) {
            // A stretch of a single point would divide 0 by 0, so it takes the gain it starts
            // from. One too short to hold a point has `last` below `first` and draws nothing.
            const double share =
                k == first ? 0.0
                           : static_cast<double>(k - first) / static_cast<double>(last - first);
            grid[k] = (1.0 - share) * from.gain + share * to.gain;
        }
        first = last + 1;
    }
    return true;
}

}  // namespace

FirDesignState::Result FirDesignState::Fir2(std::size_t order, std::span<const Breakpoint> response,
                                            std::vector<double>& taps) {
    if (response.empty() || std::abs(response.front().frequency) > kEpsilon ||
        std::abs(response.back().frequency - 1.0) > kEpsilon) {
        return Result::kNotFromZeroToOne;
    }
    if (!std::ranges::is_sorted(response, {}, &Breakpoint::frequency)) return Result::kNotAscending;

    const bool raisesOrder = EvenTapCount(order, response.back());
    const std::size_t tapCount = order + (raisesOrder ? 2 : 1);
    std::vector<double> gains(GridIntervals(tapCount) + 1);
    if (!SampleResponse(response, gains)) return Result::kStepTooNearAnEnd;
    taps.resize(tapCount);
    TransformToTaps(gains, taps);
    return raisesOrder ? Result::kDoneWithHigherOrder : Result::kDone;
}

void FirDesignState::TransformToTaps(std::span<const double> gains, std::span<double> taps) {
    const std::size_t half = gains.size() - 1;
    if (!m_fft || m_fft->get_length() != 2 * half) m_fft.emplace(2 * half);
    if (m_window.size() != taps.size()) m_window = numeric::HammingWindow<double>(taps.size());

    // A delay to the middle tap makes the response causal.
    const double delayFrames = 0.5 * static_cast<double>(taps.size() - 1);
    // For 2049 taps and 4096 intervals the delay is 1024 frames, which makes the lag pi / 4 per
    // bin.
    const double lagPerBin = std::numbers::pi * delayFrames / static_cast<double>(half);
    std::vector<double> spectrum(2 * half);
    for (std::size_t k = 0; k <= half; ++k) {
        const double lag = lagPerBin * static_cast<double>(k);
        spectrum[k] = gains[k] * std::cos(lag);
        // The two end bins have no slot for a sine: index `half` holds the cosine of the top bin,
        // and 2 * half is past the end.
        if (k > 0 && k < half) spectrum[half + k] = gains[k] * std::sin(lag);
    }

    std::vector<double> impulseResponse(2 * half);
    m_fft->do_ifft(spectrum, impulseResponse);
    m_fft->rescale(impulseResponse);
    numeric::Multiply(impulseResponse, m_window, taps);
}

}  // namespace sonavex::eqmatch
