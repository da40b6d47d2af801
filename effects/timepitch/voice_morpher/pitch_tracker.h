#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace sonavex::voice {

/// Sorts the values. 0 when there are none.
float MedianOf(std::span<float> values);

/// Follows the pitch from frame to frame. It answers late, so that it can bridge a short
/// excursion once the pitch has come back.
class PitchTracker {
public:
    static constexpr std::size_t kHistoryLength = 9;

    /// Takes the newest frame's pitch and returns that of kHistoryLength - 1 frames before.
    /// 0 stands for an unvoiced frame.
    float Track(float pitchHz);
    /// The pitch that new frames are judged against; 0 when there is none.
    float ReferenceHz() const { return m_referenceHz; }
    void Reset() { *this = {}; }

private:
    void BridgeRejectedFrames();

    std::array<float, kHistoryLength> m_historyHz{};  ///< Oldest first.
    float m_referenceHz = 0.0f;
    std::size_t m_rejected = 0;  ///< Frames in a row that jumped away from the reference.
};

}  // namespace sonavex::voice
