#pragma once

#include <cstddef>

#include "sonavex/audio_format.h"

namespace sonavex {

/// The input bytes that one output segment stands for. The hop is a whole number of frames, so it
/// alternates between the two around the ideal one to keep the stream in time.
class DitheredHop {
public:
    DitheredHop() = default;
    DitheredHop(const AudioFormat& format, float idealBytes);

    /// Counts a segment and returns its hop.
    std::size_t Take();
    /// Changes over to the other hop if it is time to. Due after every block.
    void Review();

private:
    float DriftPerSegmentMs() const;

    std::size_t m_frameBytes = 0;
    float m_bytesPerSecond = 0.0f;
    float m_idealBytes = 0.0f;
    std::size_t m_hopBytes = 0;
    float m_driftMs = 0.0f;  // how far the hops so far fall short of the ideal ones
    float m_reviewedDriftMs = 0.0f;
    bool m_isCatchingUp = false;
};

}  // namespace sonavex
