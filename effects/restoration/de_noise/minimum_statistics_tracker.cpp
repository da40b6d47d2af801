/*
 * Estimates the noise power in each bin from the minima of its smoothed power. For every frame,
 * Update smooths the power, derives the degrees of freedom from the variance of the result, uses
 * them to correct the minimum's bias, and follows the minima within the current sub-window. When a
 * sub-window ends, its minimum enters a ring whose least value becomes the window's minimum. The
 * noise estimate feeds back into the next frame's smoothing and variance, so the order of the
 * steps matters. The first frame after construction or Reset seeds the state.
 */
#include "effects/restoration/de_noise/minimum_statistics_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "dsp/decibels.h"

namespace sonavex::denoise {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr double kCorrectionSeconds = 0.0449;
constexpr double kMostSmoothingSeconds = 0.392;
constexpr double kLeastSmoothingSeconds = 0.0133;
constexpr double kSnrFallSeconds = 0.064;
constexpr double kVarianceSmoothingSeconds = 0.0717;
constexpr double kSearchSeconds = 1.536;
constexpr double kUsualSubWindows = 8;
constexpr double kShortestSubWindow = 4;
constexpr double kFewestDegreesOfFreedom = 2;
constexpr double kMostDegreesOfFreedom = 14;
constexpr double kBiasCorrection = 2.12;

/// The steadier the powers, the faster the noise is allowed to rise.
struct SlopeLimit {
    double belowInverseDof;
    double dbPerSecond;
};
// The infinite bound makes sure that the search finds a row. A value equal to a bound takes the
// next row, so 0.03 gives 31.4 dB per second.
constexpr SlopeLimit kSlopeLimits[] = {{0.03, 47}, {0.05, 31.4}, {0.06, 15.7}, {kInfinity, 4.1}};

struct BiasRow {
    double frames;
    double m;
};
constexpr BiasRow kBiases[] = {{1, 0},      {2, 0.26},    {5, 0.48},   {8, 0.58},   {10, 0.61},
                               {15, 0.668}, {20, 0.705},  {30, 0.762}, {40, 0.8},   {60, 0.841},
                               {80, 0.865}, {120, 0.89},  {140, 0.9},  {160, 0.91}, {180, 0.92},
                               {220, 0.93}, {260, 0.935}, {300, 0.94}};

// Digital silence is handled by giving any division by zero a NaN, which the next limit replaces.

double Divide(double a, double b) {
    return b == 0.0 ? std::numeric_limits<double>::quiet_NaN() : a / b;
}
// A NaN fails the comparison, so the bound is returned. This holds only for a NaN passed as the
// value, which makes the order of the arguments matter here and in AtMost.
double AtLeast(double bound, double value) {
    return value > bound ? value : bound;
}
double AtMost(double bound, double value) {
    return value < bound ? value : bound;
}

/// 1 where two powers agree, and less the more they differ.
double Agreement(double a, double b) {
    // With a at twice b the result is 0.5, and at four times b it is 0.1. A zero b gives NaN,
    // which the callers limit.
    const double deviation = Divide(a, b) - 1.0;
    return 1.0 / (1.0 + deviation * deviation);
}

double Total(std::span<const double> values) {
    return std::reduce(values.begin(), values.end());
}

}  // namespace

// A step of 16 ms gives 8 sub-windows of 12 frames. At 64 ms, 8 would leave only 3 frames each, so
// there are 6 sub-windows of 4. Both cover 1.536 s.
CMinimumStatisticsTracker::SearchWindow::SearchWindow(double stepSeconds) {
    const double frames = std::round(kSearchSeconds / (kUsualSubWindows * stepSeconds));
    const double fewer = std::round(kSearchSeconds / (kShortestSubWindow * stepSeconds));
    subWindows = static_cast<std::size_t>(frames < kShortestSubWindow ? std::max(fewer, 1.0)
                                                                      : kUsualSubWindows);
    subWindowFrames = static_cast<std::size_t>(std::max(frames, kShortestSubWindow));
}

// m_twiceM must be declared first, as the numerator uses it. It stays at 1.88 or less while the
// degrees of freedom are at least 2, so the divisor in For is positive. One frame gives a factor
// of 1.
CMinimumStatisticsTracker::MinimumBias::MinimumBias(std::size_t frames)
    : m_twiceM(2.0 * LookupBias(static_cast<double>(frames))),
      m_numerator(static_cast<double>(frames - 1) * (2.0 - m_twiceM)) {}

double CMinimumStatisticsTracker::LookupBias(double windowFrames) {
    const BiasRow* above = std::ranges::lower_bound(kBiases, windowFrames, {}, &BiasRow::frames);
    if (above == std::end(kBiases)) return above[-1].m;
    if (above == std::begin(kBiases) || above->frames == windowFrames) return above->m;
    // Linear in the inverse square root of the length.
    const BiasRow* below = above - 1;
    const double q = std::sqrt(windowFrames);
    const double qAbove = std::sqrt(above->frames);
    const double qBelow = std::sqrt(below->frames);
    // A window of 96 frames lies between the rows for 80 and 120 and gets about 0.877.
    return above->m + (qAbove * qBelow / q - qBelow) * (below->m - above->m) / (qAbove - qBelow);
}

CMinimumStatisticsTracker::CMinimumStatisticsTracker(double stepSeconds, std::size_t bins)
    : m_stepSeconds(stepSeconds),
      m_search(stepSeconds),
      m_windowBias(m_search.subWindows * m_search.subWindowFrames),
      m_subWindowBias(m_search.subWindowFrames),
      m_pastMinima(m_search.subWindows, Bins(bins)),
      m_fellNow(bins),
      m_fellInside(bins) {
    for (Bins* values : {&m_smoothed, &m_mean, &m_meanSquare, &m_inverseDof, &m_noise, &m_minimum,
                         &m_runningMinimum, &m_subWindowMinimum}) {
        values->resize(bins);
    }
}

std::span<const double> CMinimumStatisticsTracker::Update(std::span<const double> power) {
    if (m_frames == 0) Start(power);
    SmoothPower(power);
    const double meanInverseDof = EstimateInverseDof();
    FollowMinima(meanInverseDof);

    // The counter runs from 1 to subWindowFrames. On the closing frame and the one after it,
    // m_noise keeps its value; a minimum raised by the closing reaches it on the second frame
    // after.
    if (m_subWindowFrame >= m_search.subWindowFrames) {
        CloseSubWindow(meanInverseDof);
    } else if (m_subWindowFrame > 1) {
        for (std::size_t b = 0; b < m_noise.size(); ++b) {
            m_fellInside[b] |= m_fellNow[b];
            // A lower minimum is taken over at once, while a rise has to wait for the sub-window
            // to close.
            m_noise[b] = m_minimum[b] = std::min(m_minimum[b], m_subWindowMinimum[b]);
        }
    }
    ++m_subWindowFrame;
    ++m_frames;
    return m_noise;
}

void CMinimumStatisticsTracker::Start(std::span<const double> power) {
    for (Bins* values : {&m_smoothed, &m_mean, &m_noise, &m_minimum})
        std::ranges::copy(power, values->begin());
    // Equals the square of m_mean, so the variance starts at zero.
    std::ranges::transform(power, m_meanSquare.begin(), [](double p) { return p * p; });
    std::ranges::fill(m_runningMinimum, kInfinity);
    std::ranges::fill(m_subWindowMinimum, kInfinity);
    for (Bins& minima : m_pastMinima) std::ranges::fill(minima, kInfinity);
    std::ranges::fill(m_fellInside, 0);
    m_smoothingCorrection = 1.0;
    // Lets the first frame close a sub-window at once, which puts a finite minimum into the ring.
    m_subWindowFrame = m_search.subWindowFrames;
    m_newestSubWindow = 0;
}

double CMinimumStatisticsTracker::DecayOver(double timeConstantSeconds) const {
    return std::exp(-m_stepSeconds / timeConstantSeconds);
}

/// Smooths hard where the power is near the noise, and hardly at all where something else sounds.
void CMinimumStatisticsTracker::SmoothPower(std::span<const double> power) {
    // Taken before the loop below overwrites m_smoothed, so it compares the previous frame's
    // smoothed power with the new power.
    const double smoothedTotal = Total(m_smoothed);
    const double decay = DecayOver(kCorrectionSeconds);
    m_smoothingCorrection = decay * m_smoothingCorrection +
                            (1.0 - decay) * AtLeast(decay, Agreement(smoothedTotal, Total(power)));

    const double snr = Divide(smoothedTotal, Total(m_noise));
    const double most = DecayOver(kMostSmoothingSeconds) * m_smoothingCorrection;
    // With a 16 ms step the cap is about 0.3. An SNR of 16 gives 0.5 and is capped, while 256
    // gives 0.25, so loud passages may be smoothed less. A NaN from silence gives the cap.
    const double least =
        AtMost(DecayOver(kLeastSmoothingSeconds), std::pow(snr, -m_stepSeconds / kSnrFallSeconds));
    const double mostForMoments = DecayOver(kVarianceSmoothingSeconds);
    for (std::size_t b = 0; b < power.size(); ++b) {
        // Near the noise, alpha approaches `most`; at four times the noise only a tenth of that is
        // left, and `least` usually takes over.
        const double alpha = AtLeast(least, most * Agreement(m_smoothed[b], m_noise[b]));
        const double beta = AtMost(mostForMoments, alpha * alpha);
        const double smoothed = alpha * m_smoothed[b] + (1.0 - alpha) * power[b];
        m_smoothed[b] = smoothed;
        m_mean[b] = beta * m_mean[b] + (1.0 - beta) * smoothed;
        m_meanSquare[b] = beta * m_meanSquare[b] + (1.0 - beta) * (smoothed * smoothed);
    }
}

/// From the variance of the smoothed power. Returns the mean over the bins.
double CMinimumStatisticsTracker::EstimateInverseDof() {
    // Keeps the inverse above zero, since FollowMinima divides by it. The floor is 1/14 on the
    // first frame and 1/42 on the third.
    const double least = 1.0 / kMostDegreesOfFreedom / static_cast<double>(m_frames + 1);
    for (std::size_t b = 0; b < m_inverseDof.size(); ++b) {
        const double variance = m_meanSquare[b] - m_mean[b] * m_mean[b];
        const double relative = Divide(variance, 2.0 * m_noise[b] * m_noise[b]);
        // Zero noise makes the ratio NaN and ends at 0.5, or 2 degrees of freedom. A variance that
        // rounding has made negative ends at the floor.
        m_inverseDof[b] = AtLeast(least, AtMost(1.0 / kFewestDegreesOfFreedom, relative));
    }
    return Total(m_inverseDof) / static_cast<double>(m_inverseDof.size());
}

void CMinimumStatisticsTracker::FollowMinima(double meanInverseDof) {
    const double correction = 1.0 + kBiasCorrection * std::sqrt(meanInverseDof);
    for (std::size_t b = 0; b < m_smoothed.size(); ++b) {
        const double degreesOfFreedom = 1.0 / m_inverseDof[b];
        const double corrected = correction * m_smoothed[b];
        const double unbiased = corrected * m_windowBias.For(degreesOfFreedom);
        m_fellNow[b] = unbiased < m_runningMinimum[b];
        if (!m_fellNow[b]) continue;
        m_runningMinimum[b] = unbiased;
        // Stored whenever the whole-window minimum falls, not compared on its own, so both minima
        // come from the same frame.
        m_subWindowMinimum[b] = corrected * m_subWindowBias.For(degreesOfFreedom);
    }
}

/// A true local minimum a little above the window's is rising noise, and is followed at once.
void CMinimumStatisticsTracker::CloseSubWindow(double meanInverseDof) {
    // The slot after the newest holds the oldest sub-window, which is replaced.
    m_newestSubWindow = (m_newestSubWindow + 1) % m_pastMinima.size();
    m_pastMinima[m_newestSubWindow] = m_runningMinimum;

    const SlopeLimit* slope =
        std::ranges::upper_bound(kSlopeLimits, meanInverseDof, {}, &SlopeLimit::belowInverseDof);
    // For 12 frames of 16 ms, 47 dB per second allows about 9 dB, a factor of 8.
    const double mostRise = DbToPower(slope->dbPerSecond * m_stepSeconds *
                                      static_cast<double>(m_search.subWindowFrames));
    for (std::size_t b = 0; b < m_minimum.size(); ++b) {
        double minimum = kInfinity;
        for (const Bins& minima : m_pastMinima) minimum = std::min(minimum, minima[b]);
        const double local = m_subWindowMinimum[b];
        // The first frame of a sub-window always falls, because the running minimum is infinite,
        // and a fall on the last may still go on. Only a minimum between them counts. With a
        // factor of 8, a window minimum of 1 gives way to a local one of 3.
        if (m_fellInside[b] && !m_fellNow[b] && minimum < local && local < mostRise * minimum) {
            minimum = local;
            // Older, lower entries would otherwise pull the minimum down again at the next close.
            for (Bins& minima : m_pastMinima) minima[b] = local;
        }
        m_minimum[b] = minimum;
    }
    std::ranges::fill(m_fellInside, 0);
    // This also renews m_subWindowMinimum: the next frame falls below infinity in every bin and
    // overwrites it.
    std::ranges::fill(m_runningMinimum, kInfinity);
    m_subWindowFrame = 0;
}

}  // namespace sonavex::denoise
