#pragma once

#include <cstdint>

namespace sonavex {

/// Uniform pseudo-random integers in 0..32767. Each owner keeps its own, which leaves the host's
/// rand() sequence alone and makes results independent of threading.
class Random15 {
public:
    static constexpr int32_t kMax = 32767;

    explicit constexpr Random15(uint64_t seed = 1) : m_state(seed) {}

    constexpr int32_t Next() {
        // The top bits are the good ones of a linear congruential generator.
        m_state = m_state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int32_t>(m_state >> 49);
    }

private:
    uint64_t m_state;
};

}  // namespace sonavex
