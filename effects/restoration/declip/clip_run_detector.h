#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace sonavex::declip {

/// Finds the ceiling at which one channel was clipped: its loudest run of equal samples.
class CClipRunDetector {
public:
    void Scan(std::span<const float> samples) {
        for (const float sample : samples) {
            const float level = std::abs(m_previous);
            m_peak = std::max(m_peak, level);
            if (sample == m_previous) {
                m_runLength = std::min(m_runLength + 1, kShortestRun);
                continue;
            }
            if (m_runLength == kShortestRun) m_maxRunLevel = std::max(m_maxRunLevel, level);
            m_previous = sample;
            m_runLength = 1;
        }
    }

    /// The clip level, or 0 without one. A run that is still open does not count, and a level that
    /// was found stays until a higher one is.
    float Conclude() {
        const float lowest = m_peak / kPeakOverLowestCeiling;
        if (lowest > kQuietestCeiling && m_maxRunLevel >= lowest) m_clipLevel = m_maxRunLevel;
        return m_clipLevel;
    }

private:
    static constexpr int kShortestRun = 3;
    static constexpr float kPeakOverLowestCeiling = 1.5f;
    static constexpr float kQuietestCeiling = 0.00063f;  // -64 dB

    float m_clipLevel = 0.0f;
    float m_maxRunLevel = 0.0f;
    float m_previous = 0.0f;
    float m_peak = 0.0f;
    int m_runLength = 0;  // counted only as far as it matters
};

}  // namespace sonavex::declip
