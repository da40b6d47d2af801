/*
 * Adds a delayed copy of one channel to it and feeds part of the result back, with a ring buffer
 * as long as the delay. Process cuts the input where the ring wraps, so that RunComb works on
 * contiguous memory. m_position carries the place in the ring from one call to the next.
 */
#include "effects/dynamics/delay/delay_line.h"

#include <algorithm>
#include <limits>

#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

SONAVEX_HOT_LOOP void RunComb(CDelayLine::Gains gains, std::span<const float> in,
                              std::span<float> memory, std::span<float> out) {
    // Growing echoes must stay finite: infinity times a level of 0 would spoil the dry signal.
    constexpr float kLargest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < memory.size(); ++i) {
        // Read before out[i] is written, because the two spans may be the same memory.
        const float dry = in[i];
        const float delayed = memory[i];
        out[i] = dry * gains.dry + delayed * gains.delayed;
        memory[i] = std::min(std::max(delayed * gains.feedback + dry, -kLargest), kLargest);
    }
}

}  // namespace

void CDelayLine::Resize(std::size_t delayFrames) {
    m_buffer.assign(delayFrames, 0.0f);
    m_position = 0;
}

void CDelayLine::Process(const Gains& gains, std::span<const float> in, std::span<float> out) {
    if (m_buffer.empty()) return numeric::Scale(in, gains.dry, out);
    for (std::size_t done = 0; done < in.size();) {
        const std::size_t run = std::min(in.size() - done, m_buffer.size() - m_position);
        RunComb(gains, in.subspan(done), std::span(m_buffer).subspan(m_position, run),
                out.subspan(done));
        done += run;
        // A run ends at the buffer's end at the latest, so the modulo only turns a position equal
        // to the size into 0.
        m_position = (m_position + run) % m_buffer.size();
    }
}

}  // namespace sonavex
