#pragma once

#include <cstddef>

namespace sonavex {

/// The low `bits` bits of `value` in reverse order.
constexpr std::size_t ReverseBits(std::size_t value, int bits) {
    std::size_t reversed = 0;
    for (int i = 0; i < bits; ++i, value >>= 1) reversed = reversed << 1 | (value & 1);
    return reversed;
}

}  // namespace sonavex
