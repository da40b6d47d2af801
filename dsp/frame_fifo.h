#pragma once

#include <cstdint>
#include <span>

#include "dsp/sample_queue.h"

namespace sonavex {

/// Cuts a stream of blocks of any length into frames of one fixed size.
class CFrameFifo {
public:
    /// `frameSize` is at least 1.
    explicit CFrameFifo(uint16_t frameSize) : m_frameSize(frameSize) {}

    void Push(std::span<const float> samples) { m_samples.Push(samples); }

    /// The number of complete frames.
    std::size_t Count() const { return m_samples.Size() / m_frameSize; }

    /// The oldest frame, valid until the next Push; empty while it is incomplete.
    std::span<float> FrontIfFull() {
        return m_samples.Size() >= m_frameSize ? m_samples.View().first(m_frameSize)
                                               : std::span<float>();
    }
    void PopFront() { m_samples.Drop(m_frameSize); }

    /// For the end of a stream: copies the oldest frame, complete or not, empties the whole queue
    /// and returns the number of samples copied.
    std::size_t Pop(std::span<float> out) {
        const std::size_t count = m_samples.Pop(out.first(std::min(out.size(), m_frameSize)));
        Clear();
        return count;
    }
    void Clear() { m_samples.Clear(); }

private:
    SampleQueue m_samples;
    std::size_t m_frameSize;
};

}  // namespace sonavex
