#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/numeric/vector_math.h"

namespace sonavex {

/// The recent past of one channel, written and read in whole blocks so that the loops over it
/// vectorise. A block that is read starts `back` samples before the next one to be written:
/// its length <= back <= Length().
class BlockDelay {
public:
    /// Starts silent.
    explicit BlockDelay(std::size_t length = 0) : m_ring(length) {}

    std::size_t Length() const { return m_ring.size(); }
    void Clear() { std::ranges::fill(m_ring, 0.0f); }

    /// At most Length() samples.
    void Write(std::span<const float> block) {
        const std::size_t head = std::min(block.size(), Length() - m_next);
        std::ranges::copy(block.first(head), m_ring.data() + m_next);
        std::ranges::copy(block.subspan(head), m_ring.data());
        m_next = Wrap(m_next + block.size());
    }

    void Read(std::size_t back, std::span<float> out) const {
        const Pieces past = Past(back, out.size());
        std::ranges::copy(past.tail, std::ranges::copy(past.head, out.data()).out);
    }

    /// sum += past * gain
    void AddTo(std::size_t back, float gain, std::span<float> sum) const {
        const Pieces past = Past(back, sum.size());
        numeric::AddScaled(past.head, gain, sum.first(past.head.size()));
        numeric::AddScaled(past.tail, gain, sum.last(past.tail.size()));
    }

private:
    struct Pieces {
        std::span<const float> head;
        std::span<const float> tail;
    };

    std::size_t Wrap(std::size_t index) const {
        return index < Length() ? index : index - Length();
    }

    Pieces Past(std::size_t back, std::size_t count) const {
        const std::size_t first = Wrap(m_next + Length() - back);
        const std::size_t head = std::min(count, Length() - first);
        return {std::span(m_ring).subspan(first, head), std::span(m_ring).first(count - head)};
    }

    std::vector<float> m_ring;
    std::size_t m_next = 0;
};

}  // namespace sonavex
