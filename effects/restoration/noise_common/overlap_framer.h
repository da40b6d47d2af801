#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// Cuts a stream into frames of two hops that overlap by one. The first frame starts at the
/// stream's first sample.
class OverlapFramer {
public:
    explicit OverlapFramer(std::size_t hop) : m_frame(2 * hop), m_hop(hop) {}

    /// The samples that would complete the next frame.
    std::size_t Missing() const { return m_frame.size() - m_fill; }

    /// Calls `onFrame(frame)` for every frame that `samples` completes.
    template <typename OnFrame>
    void Feed(std::span<const float> samples, OnFrame onFrame) {
        while (!samples.empty()) {
            const std::size_t count = std::min(Missing(), samples.size());
            std::ranges::copy(samples.first(count), std::span(m_frame).subspan(m_fill).begin());
            samples = samples.subspan(count);
            m_fill += count;
            if (Missing() > 0) return;
            onFrame(std::span<const float>(m_frame));
            Advance();
        }
    }

    /// Pads with zeros and calls `onFrame(frame, real)` until every sample has been in the first
    /// hop of a frame. `real` counts the samples of that hop which are not padding.
    template <typename OnFrame>
    void Flush(OnFrame onFrame) {
        while (m_fill > 0) {
            std::ranges::fill(std::span(m_frame).subspan(m_fill), 0.0f);
            onFrame(std::span<const float>(m_frame), std::min(m_fill, m_hop));
            Advance();
        }
    }

    void Reset() { m_fill = 0; }

private:
    void Advance() {
        std::ranges::copy(std::span(m_frame).last(m_hop), m_frame.begin());
        m_fill -= std::min(m_fill, m_hop);
    }

    std::vector<float> m_frame;
    std::size_t m_hop;
    std::size_t m_fill = 0;
};

}  // namespace sonavex
