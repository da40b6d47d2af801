/*
 * Keeps the newest frames of a stream in a ring. Push writes at m_nextFrame and wraps;
 * CopyMirrored walks backwards from there, and m_frames keeps it from reading frames never
 * written.
 */
#include "dsp/recent_frames.h"

#include <algorithm>

namespace sonavex {

RecentFrames::RecentFrames(std::size_t channels, std::size_t capacityFrames)
    : m_channels(channels),
      m_capacityFrames(capacityFrames),
      m_samples(channels * capacityFrames) {}

void RecentFrames::Push(std::span<const float> interleaved) {
    // Without room there is nothing to keep, and the modulo below would divide by zero.
    if (m_capacityFrames == 0) return;
    std::size_t frames = interleaved.size() / m_channels;
    // Older frames would be overwritten within this same call, so only the last ones are taken.
    if (frames > m_capacityFrames) {
        interleaved = interleaved.last(m_capacityFrames * m_channels);
        frames = m_capacityFrames;
    }
    // With capacity 8 and m_nextFrame 6, five frames split into two at 6 and 7 and three at 0 to
    // 2, leaving m_nextFrame at 3.
    const std::size_t first = std::min(frames, m_capacityFrames - m_nextFrame);
    const auto start = m_samples.begin() + static_cast<std::ptrdiff_t>(m_nextFrame * m_channels);
    std::copy_n(interleaved.begin(), first * m_channels, start);
    std::copy(interleaved.begin() + static_cast<std::ptrdiff_t>(first * m_channels),
              interleaved.begin() + static_cast<std::ptrdiff_t>(frames * m_channels),
              m_samples.begin());
    m_nextFrame = (m_nextFrame + frames) % m_capacityFrames;
    m_frames = std::min(m_frames + frames, m_capacityFrames);
}

std::size_t RecentFrames::CopyMirrored(std::size_t skipFrames, std::span<float> out) const {
    // The min stops the unsigned difference from wrapping when more frames are skipped than are
    // held.
    const std::size_t available = m_frames - std::min(skipFrames, m_frames);
    const std::size_t frames = std::min(available, out.size() / m_channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t back = skipFrames + i + 1;
        // Capacity is added first so the unsigned sum cannot go below 0. With capacity 8 and
        // m_nextFrame 3, the fourth newest frame is (3 + 8 - 4) % 8 = 7.
        const std::size_t frame = (m_nextFrame + m_capacityFrames - back) % m_capacityFrames;
        std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(frame * m_channels), m_channels,
                    out.begin() + static_cast<std::ptrdiff_t>(i * m_channels));
    }
    return frames;
}

}  // namespace sonavex
