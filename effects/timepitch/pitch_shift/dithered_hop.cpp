/*
 * Turns a fractional ideal hop into whole-frame hops by adding up the drift in milliseconds and
 * switching between the size just below the ideal and one frame more.
 */
#include "effects/timepitch/pitch_shift/dithered_hop.h"

#include <cmath>

namespace sonavex {
namespace {

constexpr float kStartCatchingUpMs = 5.0f;
constexpr float kCaughtUpMs = 0.5f;

}  // namespace

DitheredHop::DitheredHop(const AudioFormat& format, float idealBytes)
    : m_frameBytes(format.nBlockAlign),
      m_bytesPerSecond(static_cast<float>(format.nSamplesPerSec * m_frameBytes)),
      m_idealBytes(idealBytes),
      m_hopBytes(static_cast<std::size_t>(idealBytes) / m_frameBytes * m_frameBytes) {}

float DitheredHop::DriftPerSegmentMs() const {
    return (m_idealBytes - static_cast<float>(m_hopBytes)) * 1000.0f / m_bytesPerSecond;
}

std::size_t DitheredHop::Take() {
    // Read before Review can change it, so that the caller gets the hop whose drift is added here.
    const std::size_t hopBytes = m_hopBytes;
    m_driftMs += DriftPerSegmentMs();
    // A long block could otherwise run past the point of having caught up, and never turn back.
    if (std::abs(m_driftMs - m_reviewedDriftMs) >= kCaughtUpMs) Review();
    return hopBytes;
}

void DitheredHop::Review() {
    m_reviewedDriftMs = m_driftMs;
    // The gap between the two limits keeps the hop from flipping at every review.
    if (!(m_isCatchingUp ? m_driftMs < kCaughtUpMs : m_driftMs > kStartCatchingUpMs)) return;
    m_hopBytes = m_isCatchingUp ? m_hopBytes - m_frameBytes : m_hopBytes + m_frameBytes;
    m_isCatchingUp = !m_isCatchingUp;
}

}  // namespace sonavex
