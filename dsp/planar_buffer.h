#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/format_check.h"

namespace sonavex {

/// Eight planes of four-byte cells for taking interleaved blocks apart and putting them together
/// again. A null block is ignored. Any width but 8, 16 and 24 moves whole cells unconverted.
class CPlanarBuffer {
public:
    /// Makes room for `frames` cells per plane. The contents are undefined after growing.
    void Reserve(std::size_t frames);
    std::size_t Capacity() const { return m_capacity; }

    std::span<float> Plane(std::size_t channel) {
        return {reinterpret_cast<float*>(m_planes[channel]), m_capacity};
    }
    /// In the form that IEffectInstance::ProcessPlanar takes.
    uint8_t* const* Planes() { return m_planes.data(); }

    /// 8- and 16-bit samples are packed from the start of each plane; a 24-bit one takes the upper
    /// three bytes of a cell.
    void DeinterleaveRaw(const uint8_t* src, std::size_t channels, uint32_t bits,
                         std::size_t frames);
    void DeinterleaveToFloat(const uint8_t* src, std::size_t channels, uint32_t bits,
                             std::size_t frames);
    /// The inverse of DeinterleaveRaw; 32 bits writes float planes as they are.
    void Interleave(std::size_t channels, uint32_t bits, std::size_t frames, uint8_t* dst) const;

private:
    std::unique_ptr<float[]> m_cells;
    std::array<uint8_t*, kMaxChannels> m_planes{};
    std::size_t m_capacity = 0;
};

/// All channels of a float block, one after the other in a single array.
class MultiChannelBuffer {
public:
    explicit MultiChannelBuffer(std::size_t channels = 0) : m_channels(channels) {}
    MultiChannelBuffer(MultiChannelBuffer&&) = default;
    MultiChannelBuffer& operator=(MultiChannelBuffer&&) = default;

    /// Also sets every sample to zero.
    void Resize(std::size_t frames);

    std::size_t Frames() const { return m_frames; }
    std::span<float* const> Channels() { return m_channels; }
    std::span<float> Channel(std::size_t channel) { return {m_channels[channel], m_frames}; }
    std::span<const float> Channel(std::size_t channel) const {
        return {m_channels[channel], m_frames};
    }

private:
    std::vector<float> m_data;
    std::vector<float*> m_channels;
    std::size_t m_frames = 0;
};

/// Moves a range of channel pointers on, for walking a planar block in chunks.
template <typename Pointers>
void OffsetChannelPointers(Pointers&& pointers, std::size_t frames) {
    for (auto& pointer : pointers) pointer += frames;
}

}  // namespace sonavex
