#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "siblings/common/loudness_meter.h"

namespace sonavex::companion {

/// Takes the momentary loudness of a recording once a step, 100 ms.
class LoudnessTrack {
public:
    /// Reading k is centred this many steps after the start of step k.
    static constexpr int kCentreSteps = 2;

    LoudnessTrack(std::size_t channels, uint32_t rate);

    void Add(const float* const* planes, std::size_t frames);
    /// In LUFS.
    std::span<const double> Readings() const { return m_readings; }

private:
    std::size_t m_channels;
    std::size_t m_stepFrames;
    std::size_t m_framesToNextReading;
    LoudnessMeter m_meter;
    std::vector<float> m_interleaved;
    std::vector<double> m_readings;
};

}  // namespace sonavex::companion
