/*
 * Averages the magnitude of two channels over windows of a fixed number of frames and stamps each
 * with its times and level. Accumulate splits its input at window ends, and the pending sum and
 * count carry an unfinished window over to the next call. SetRate has to come first with a rate of
 * at least 2, because with a window of 0 frames the loop in Accumulate could not advance.
 */
#include "effects/dynamics/ducking/window_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::ducking {
namespace {

constexpr int64_t kWindowMs = 500;

/// Stops at the end of the timeline, since the host may start a pass anywhere on it.
int64_t Later(int64_t timeMs, int64_t byMs) {
    // Limits the time before adding, so the sum cannot overflow: 100 ms before the maximum, a step
    // of 500 ends exactly on it.
    return std::min(timeMs, std::numeric_limits<int64_t>::max() - byMs) + byMs;
}

}  // namespace

void WindowMeter::SetRate(uint32_t rateHz) {
    m_rateHz = rateHz;
    m_windowFrames = rateHz / 2;
    m_pendingFrames = 0;
    m_pendingSum = 0.0;
}

void WindowMeter::Accumulate(std::span<const float> left, std::span<const float> right) {
    std::array<float, 1024> levels;
    for (std::size_t done = 0; done < left.size();) {
        const std::size_t count =
            std::min({left.size() - done, m_windowFrames - m_pendingFrames, levels.size()});
        for (std::size_t i = 0; i < count; ++i)
            levels[i] = (std::abs(left[done + i]) + std::abs(right[done + i])) * 0.5f;
        m_pendingSum += numeric::Sum(std::span(levels).first(count));
        m_pendingFrames += count;
        done += count;
        if (m_pendingFrames == m_windowFrames) CloseWindow(kWindowMs, PendingLevelDb());
    }
}

Pass WindowMeter::EndPass() {
    if (m_pendingFrames > 0) {
        // The decibels themselves are scaled: the shorter the rest, the louder it has to be.
        const float shortness =
            static_cast<float>(m_windowFrames) / static_cast<float>(m_pendingFrames);
        // At 48000 Hz, a rest of 6000 frames out of 24000 lasts 125 ms, and its level of -10 dB is
        // recorded as -40.
        CloseWindow(static_cast<int64_t>(m_pendingFrames * 1000 / m_rateHz),
                    PendingLevelDb() * shortness);
    }
    return std::exchange(m_windows, {});
}

float WindowMeter::PendingLevelDb() const {
    // Needs at least one pending frame, which both callers make sure of.
    return GainToDb(static_cast<float>(m_pendingSum / static_cast<double>(m_pendingFrames)));
}

void WindowMeter::CloseWindow(int64_t durationMs, float levelDb) {
    // The place follows from the number of windows already closed in this pass: the third starts
    // 1000 ms after m_start_time.
    const int64_t startMs = Later(m_start_time, std::ssize(m_windows) * kWindowMs);
    m_windows.push_back({startMs, Later(startMs, durationMs), levelDb});
    m_pendingFrames = 0;
    m_pendingSum = 0.0;
}

}  // namespace sonavex::ducking
