#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace sonavex::CoreBeat {

/// A ring of the last n values, addressed from the oldest: At(0) is the oldest value, which the
/// next Push overwrites, and At(n - 1) or At(-1) the newest. Any index wraps around.
template <typename T>
class CircularBuffer {
public:
    /// n value-initialised elements, with the oldest at the start.
    void Resize(int32_t length) {
        m_storage.assign(static_cast<std::size_t>(length), T{});
        m_position = 0;
    }
    /// Moves a value in; a vector element leaves the caller's vector empty.
    void Push(T value) {
        m_storage[static_cast<std::size_t>(m_position)] = std::move(value);
        Advance();
    }
    /// Makes the oldest slot the newest without writing it.
    void Advance() {
        if (++m_position == Length()) m_position = 0;
    }
    /// Value-initialises every element; the position stays.
    void Reset() { m_storage.assign(m_storage.size(), T{}); }

    T& At(int32_t index) { return m_storage[Slot(index)]; }
    const T& At(int32_t index) const { return m_storage[Slot(index)]; }
    int32_t Length() const { return static_cast<int32_t>(m_storage.size()); }
    int32_t Position() const { return m_position; }
    const std::vector<T>& Storage() const { return m_storage; }

private:
    std::size_t Slot(int32_t index) const {
        const int32_t slot = (m_position + index) % Length();
        return static_cast<std::size_t>(slot < 0 ? slot + Length() : slot);
    }

    std::vector<T> m_storage;
    int32_t m_position = 0;
};

/// A ring of floats that also answers the statistics of all its n values; slots not yet written
/// count as zeros. The mean comes from a running sum in single precision, which is never
/// recomputed and so may drift slightly over a long stream; the variance is computed afresh.
class SlidingWindow {
public:
    void Resize(int32_t length) {
        m_ring.Resize(length);
        m_sum = 0.0f;
    }
    void Push(float value) {
        m_sum = m_sum + value - m_ring.At(0);  // the new value first, then the one it replaces
        m_ring.Push(value);
    }
    void Reset() {
        m_ring.Reset();
        m_sum = 0.0f;
    }

    float At(int32_t index) const { return m_ring.At(index); }
    int32_t Length() const { return m_ring.Length(); }
    float Sum() const { return m_sum; }
    float Mean() const { return m_sum / static_cast<float>(m_ring.Length()); }
    /// Population variance about Mean.
    float Variance() const {
        const float mean = Mean();
        float sum = 0.0f;
        for (const float value : m_ring.Storage()) sum += (value - mean) * (value - mean);
        return sum / static_cast<float>(m_ring.Length());
    }
    float StdDev() const { return std::sqrt(Variance()); }
    const std::vector<float>& Storage() const { return m_ring.Storage(); }
    int32_t Position() const { return m_ring.Position(); }

private:
    CircularBuffer<float> m_ring;
    float m_sum = 0.0f;
};

}  // namespace sonavex::CoreBeat
