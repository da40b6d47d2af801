#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dsp/sample_queue.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Finished audio that waits for room in the host's planes. Engines append to their channel's
/// queue, from their own workers if they like; the effect then delivers what fits.
class OutputQueue {
public:
    /// Also drops what is held.
    void SetChannels(std::size_t channels) {
        m_channels.resize(channels);
        Clear();
    }
    void Clear() {
        for (SampleQueue& channel : m_channels) channel.Clear();
    }

    SampleQueue& operator[](std::size_t channel) { return m_channels[channel]; }

    /// The frames that are complete in every channel.
    std::size_t Frames() const {
        if (m_channels.empty()) return 0;
        return std::ranges::min_element(m_channels, {}, &SampleQueue::Size)->Size();
    }

    /// Appends to what the block has produced so far. Read the block's input first: it may be the
    /// same memory.
    void Deliver(PlanarBlock& block) {
        const std::size_t frames = std::min(Frames(), block.roomFrames - block.producedFrames);
        for (std::size_t c = 0; c < m_channels.size(); ++c) {
            m_channels[c].Pop(block.Out(c).subspan(block.producedFrames, frames));
        }
        block.producedFrames += frames;
    }

private:
    std::vector<SampleQueue> m_channels;
};

}  // namespace sonavex
