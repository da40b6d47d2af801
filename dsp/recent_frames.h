#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex {

/// The latest frames of an interleaved stream, up to a fixed number, to be read back newest first:
/// the stream mirrored at its end. A frame is `frameSize` values: the channels' samples, or the
/// bytes of one frame of a stream in its own format. Pushing allocates nothing.
template <typename T>
class BasicRecentFrames {
public:
    BasicRecentFrames() = default;
    BasicRecentFrames(std::size_t frameSize, std::size_t capacityFrames)
        : m_frameSize(frameSize),
          m_capacityFrames(capacityFrames),
          m_values(frameSize * capacityFrames) {}

    void Push(std::span<const T> interleaved);
    std::size_t Frames() const { return m_frames; }
    /// Fills `out` with whole frames, newest first, after passing over `skipFrames` of them, as far
    /// as they go. Returns the frames written.
    std::size_t CopyMirrored(std::size_t skipFrames, std::span<T> out) const;
    void Clear() { m_frames = 0; }

private:
    std::size_t m_frameSize = 1;
    std::size_t m_capacityFrames = 0;
    std::vector<T> m_values;
    std::size_t m_nextFrame = 0;
    std::size_t m_frames = 0;
};

using RecentFrames = BasicRecentFrames<float>;

template <typename T>
void BasicRecentFrames<T>::Push(std::span<const T> interleaved) {
    if (m_capacityFrames == 0) return;
    std::size_t frames = interleaved.size() / m_frameSize;
    if (frames > m_capacityFrames) {
        interleaved = interleaved.subspan((frames - m_capacityFrames) * m_frameSize);
        frames = m_capacityFrames;
    }
    const std::size_t first = std::min(frames, m_capacityFrames - m_nextFrame);
    const auto start = m_values.begin() + static_cast<std::ptrdiff_t>(m_nextFrame * m_frameSize);
    std::copy_n(interleaved.begin(), first * m_frameSize, start);
    std::copy(interleaved.begin() + static_cast<std::ptrdiff_t>(first * m_frameSize),
              interleaved.begin() + static_cast<std::ptrdiff_t>(frames * m_frameSize),
              m_values.begin());
    m_nextFrame = (m_nextFrame + frames) % m_capacityFrames;
    m_frames = std::min(m_frames + frames, m_capacityFrames);
}

template <typename T>
std::size_t BasicRecentFrames<T>::CopyMirrored(std::size_t skipFrames, std::span<T> out) const {
    const std::size_t available = m_frames - std::min(skipFrames, m_frames);
    const std::size_t frames = std::min(available, out.size() / m_frameSize);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t back = skipFrames + i + 1;
        const std::size_t frame = (m_nextFrame + m_capacityFrames - back) % m_capacityFrames;
        std::copy_n(m_values.begin() + static_cast<std::ptrdiff_t>(frame * m_frameSize),
                    m_frameSize, out.begin() + static_cast<std::ptrdiff_t>(i * m_frameSize));
    }
    return frames;
}

}  // namespace sonavex
