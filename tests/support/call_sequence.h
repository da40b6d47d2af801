#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "driver/library.h"

namespace sonavex::test {

/// Turns a string of bytes into decisions. Once it is used up every decision is 0.
class Choices {
public:
    explicit Choices(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Empty() const { return m_bytes.empty(); }

    template <typename T>
    T Any() {
        T value{};
        const std::size_t count = sizeof(T) < m_bytes.size() ? sizeof(T) : m_bytes.size();
        if (count > 0) std::memcpy(&value, m_bytes.data(), count);
        m_bytes = m_bytes.subspan(count);
        return value;
    }
    /// `bound` is 1..65536.
    uint32_t Below(uint32_t bound) {
        return (bound <= 256 ? Any<uint8_t>() : Any<uint16_t>()) % bound;
    }

    template <typename T, std::size_t kCount>
    T OneOf(const T (&options)[kCount]) {
        return options[Below(kCount)];
    }

private:
    std::span<const uint8_t> m_bytes;
};

/// Makes the calls that `script` spells on a new instance: any operation in any state, with wild
/// formats, values, samples and room. Only pointers are honest: each leads to as much memory as the
/// interface asks for and no more, so that a sanitizer sees every overrun. Throws when the effect
/// reports more than the room.
void RunCallSequence(const host::Library& library, DSP_ID id, std::span<const uint8_t> script);

}  // namespace sonavex::test
