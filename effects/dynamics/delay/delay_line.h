#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// One channel's feedback comb. With a length of 0 it gives the dry signal alone.
class CDelayLine {
public:
    struct Gains {
        float dry;
        float delayed;
        float feedback;
    };

    /// Also clears the line.
    void Resize(std::size_t delayFrames);
    void Clear() { Resize(m_buffer.size()); }

    /// `out` may be `in`.
    void Process(const Gains& gains, std::span<const float> in, std::span<float> out);

private:
    std::vector<float> m_buffer;
    std::size_t m_position = 0;
};

}  // namespace sonavex
