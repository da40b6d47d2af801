#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// A first-in first-out queue whose content is always contiguous. It allocates only while its fill
/// reaches new heights. Adding samples invalidates earlier views.
template <typename T>
class BasicSampleQueue {
public:
    std::size_t Size() const { return m_end - m_begin; }
    bool Empty() const { return m_end == m_begin; }

    /// Everything held, oldest first.
    std::span<T> View() { return {m_storage.data() + m_begin, Size()}; }
    std::span<const T> View() const { return {m_storage.data() + m_begin, Size()}; }

    /// Appends `count` samples of unspecified value for the caller to fill.
    std::span<T> Extend(std::size_t count) {
        if (m_end + count > m_storage.size()) MakeRoom(count);
        m_end += count;
        return View().last(count);
    }
    /// `samples` may not be a view of this queue.
    void Push(std::span<const T> samples) {
        std::ranges::copy(samples, Extend(samples.size()).begin());
    }
    void PushZeros(std::size_t count) { std::ranges::fill(Extend(count), T{}); }

    /// Moves as many samples as fit to `out` and returns their number.
    std::size_t Pop(std::span<T> out) {
        const std::size_t count = std::min(out.size(), Size());
        std::copy_n(View().begin(), count, out.begin());
        Drop(count);
        return count;
    }
    /// Remove up to `count` of the oldest, or of the newest, samples.
    void Drop(std::size_t count) { m_begin += std::min(count, Size()); }
    void DropBack(std::size_t count) { m_end -= std::min(count, Size()); }
    void Clear() { m_begin = m_end = 0; }
    /// Makes room at once for a fill of up to `count` samples, which then never allocates.
    void Reserve(std::size_t count) {
        const std::size_t needed = count + count / 4 + 1;  // the headroom that MakeRoom keeps
        if (m_storage.size() < needed) m_storage.resize(needed);
    }

private:
    void MakeRoom(std::size_t count) {
        if (m_begin > 0) std::ranges::copy(View(), m_storage.begin());
        m_end = Size();
        m_begin = 0;
        // Headroom in proportion to the content keeps the moves to a constant cost per sample.
        const std::size_t needed = m_end + count;
        if (needed + m_end / 4 > m_storage.size()) m_storage.resize(needed + needed / 2);
    }

    std::vector<T> m_storage;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

using SampleQueue = BasicSampleQueue<float>;

}  // namespace sonavex
