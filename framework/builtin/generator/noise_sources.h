#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/format_check.h"
#include "platform/system/random.h"

// Coloured noise in 16-bit scale.

namespace sonavex {

/// Voss's scheme: row i is redrawn every 2^i samples. The values are one-sided, 0..4086.
class CPinkNoise {
public:
    void Reset(Random15& random) {
        for (int32_t& row : m_rows) row = Draw(random);
        m_counter = 0;
    }

    int32_t Next(Random15& random) {
        const uint32_t previous = m_counter;
        m_counter = (m_counter + 1) % (1u << kRows);
        int32_t sum = Draw(random);
        for (std::size_t i = 0; i < kRows; ++i) {
            if ((previous ^ m_counter) >> i & 1) m_rows[i] = Draw(random);
            sum += m_rows[i];
        }
        return sum;
    }

private:
    static constexpr std::size_t kRows = 5;
    static constexpr uint32_t kRange = 4096;

    static int32_t Draw(Random15& random) {
        return static_cast<int32_t>(static_cast<uint32_t>(random.Next()) % (kRange / (kRows + 1)));
    }

    std::array<int32_t, kRows> m_rows{};
    uint32_t m_counter = 0;
};

/// One walk per channel, in steps of -512..511 that never leave the 16-bit range.
class RandomWalk {
public:
    void Reset() { m_positions = {}; }

    int32_t Next(std::size_t channel, Random15& random) {
        for (;;) {
            const int32_t next = m_positions[channel] + random.Next() % kStepRange - kStepRange / 2;
            if (next >= INT16_MIN && next <= INT16_MAX) return m_positions[channel] = next;
        }
    }

private:
    static constexpr int32_t kStepRange = 1024;

    std::array<int32_t, kMaxChannels> m_positions{};
};

}  // namespace sonavex
