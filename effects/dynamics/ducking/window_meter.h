#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::ducking {

struct DuckingWindow {
    int64_t startMs;
    int64_t endMs;
    float levelDb;
};

/// The windows of one track, in order.
using Pass = std::vector<DuckingWindow>;

/// Measures the mean magnitude of a track in consecutive windows of half a second.
class WindowMeter {
public:
    /// Drops the window that has begun, and keeps the finished ones.
    void SetRate(uint32_t rateHz);
    /// Holds for the windows that end from now on.
    void SetStartTime(int64_t startMs) { m_start_time = startMs; }

    /// Takes the mean of two channels of one length; a mono track is given as both.
    void Accumulate(std::span<const float> left, std::span<const float> right);
    /// Makes a last, shorter window of what is left, and begins the next pass.
    Pass EndPass();

private:
    float PendingLevelDb() const;
    void CloseWindow(int64_t durationMs, float levelDb);

    uint32_t m_rateHz = 0;
    std::size_t m_windowFrames = 0;
    int64_t m_start_time = 0;
    std::size_t m_pendingFrames = 0;
    double m_pendingSum = 0.0;
    Pass m_windows;
};

}  // namespace sonavex::ducking
