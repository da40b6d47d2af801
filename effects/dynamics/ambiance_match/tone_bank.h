#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/dynamics/ambiance_match/profile.h"

namespace sonavex::ambiance {

/// Plays a profile's tones. Their phases come from whole-number arithmetic on one clock, so they
/// are as clean after hours as at the start.
class ToneBank {
public:
    explicit ToneBank(uint32_t rateHz) : m_rateHz(rateHz) {}

    /// Adds the next kHop samples to `hop`. No tone gets louder than full scale.
    void AddHop(std::span<const Tone> tones, float gain, std::span<float> hop);

private:
    void RenderWave(int32_t frequencyHz);

    int64_t m_rateHz;
    uint64_t m_clock = 0;  // samples into the current second
    std::vector<float> m_wave = std::vector<float>(kHop);
};

}  // namespace sonavex::ambiance
