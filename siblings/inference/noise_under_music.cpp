#include "siblings/inference/noise_under_music.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/spectral_floors.h"

namespace sonavex::models {

NoiseUnderMusic::NoiseUnderMusic(std::size_t bins) : m_floor(bins), m_cap(bins), m_noise(bins) {}

void NoiseUnderMusic::Update(std::span<const float> quietNoise, std::span<const float> music) {
    FindFloor(quietNoise);
    CapRise(quietNoise);
    for (std::size_t k = 0; k < m_noise.size(); ++k) {
        const float quiet = quietNoise[k];
        const float lowest = std::min(quiet, m_floor[k]);
        const float lowered = quiet > 0.0f ? quiet * std::pow(lowest / quiet, music[k]) : 0.0f;
        m_noise[k] = std::min(m_cap[k], lowered);
    }
}

void NoiseUnderMusic::FindFloor(std::span<const float> quietNoise) {
    constexpr float kFloorOverQuiet = 0.105f / 0.0938f;  // a little room for the scatter
    FallingFloor(quietNoise, kMiddleBin, m_floor);
    // The upper half takes a floor of its own: many recordings stop short of its top, and the
    // empty band there says nothing of the noise below.
    const std::span<float> upper = std::span(m_floor).subspan(kMiddleBin + 1);
    FallingFloor(upper, upper.size() - 1, upper);
    numeric::Scale(m_floor, kFloorOverQuiet, m_floor);
}

void NoiseUnderMusic::CapRise(std::span<const float> quietNoise) {
    // Noise rises toward the bass no faster than it falls from about 2 kHz up to the middle bin,
    // where music is thinner, and never faster than the steepest noise of a room.
    constexpr std::size_t kSlopeFrom = 64;
    constexpr float kLeastRiseDbPerOctave = 0.5f;
    // The estimate scatters by about a decibel from bin to bin, and the cap follows its dips.
    constexpr float kCapRoom = 1.26f;
    const float riseDb = std::clamp(-SlopeDbPerOctave(quietNoise, kSlopeFrom, kMiddleBin),
                                    kLeastRiseDbPerOctave, kSteepestNoiseDbPerOctave);
    LimitRise(quietNoise, kDeepestBins, kMiddleBin - 1, riseDb, m_cap);
    for (std::size_t k = kDeepestBins; k < kMiddleBin; ++k) m_cap[k] *= kCapRoom;
}

}  // namespace sonavex::models
