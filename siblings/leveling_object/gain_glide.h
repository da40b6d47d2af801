#pragma once

#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"

namespace sonavex::companion {

/// A gain that moves to each new value along a straight line, however the frames are divided.
class GainGlide {
public:
    float Target() const { return m_target; }

    /// 0 frames make it hold at once.
    void MoveTo(float gain, std::size_t frames) {
        m_step = frames > 0 ? (gain - Current()) / static_cast<float>(frames) : 0.0f;
        m_target = gain;
        m_framesLeft = frames;
    }

    void Apply(std::span<float> interleaved, std::size_t channels) {
        for (; m_framesLeft > 0 && !interleaved.empty();
             interleaved = interleaved.subspan(channels)) {
            --m_framesLeft;
            const float gain = Current();
            for (float& sample : interleaved.first(channels)) sample *= gain;
        }
        numeric::Scale(interleaved, m_target, interleaved);
    }

private:
    float Current() const { return m_target - m_step * static_cast<float>(m_framesLeft); }

    float m_target = 1.0f;
    float m_step = 0.0f;
    std::size_t m_framesLeft = 0;
};

}  // namespace sonavex::companion
