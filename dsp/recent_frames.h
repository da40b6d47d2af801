#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// The latest frames of an interleaved float stream, up to a fixed number, to be read back newest
/// first: the stream mirrored at its end. Pushing allocates nothing.
class RecentFrames {
public:
    RecentFrames() = default;
    RecentFrames(std::size_t channels, std::size_t capacityFrames);

    void Push(std::span<const float> interleaved);
    std::size_t Frames() const { return m_frames; }
    /// Fills `out` with whole frames, newest first, after passing over `skipFrames` of them, as far
    /// as they go. Returns the frames written.
    std::size_t CopyMirrored(std::size_t skipFrames, std::span<float> out) const;
    void Clear() { m_frames = 0; }

private:
    std::size_t m_channels = 1;
    std::size_t m_capacityFrames = 0;
    std::vector<float> m_samples;
    std::size_t m_nextFrame = 0;
    std::size_t m_frames = 0;
};

}  // namespace sonavex
