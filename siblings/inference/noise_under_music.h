#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex::models {

/// 0 Hz and the bin above it: below the lowest notes, where rumble lies. The noise there is
/// left to `LowerUnderBass`.
inline constexpr std::size_t kDeepestBins = 2;
/// The steepest rise toward the bass of the noise of a room.
inline constexpr float kSteepestNoiseDbPerOctave = 4.5f;

/// Lowers the quiet-moment noise where those moments hold music: there the noise is taken from a
/// floor of the bins above, which it may not exceed toward the bass. Toward the bass it may also
/// rise no faster than it falls across the upper band.
class NoiseUnderMusic {
public:
    explicit NoiseUnderMusic(std::size_t bins);

    /// `music` is how surely each bin holds music, from 0 to 1.
    void Update(std::span<const float> quietNoise, std::span<const float> music);
    std::span<float> Noise() { return m_noise; }

private:
    static constexpr std::size_t kMiddleBin = 320;  // a quarter of the rate

    void FindFloor(std::span<const float> quietNoise);
    void CapRise(std::span<const float> quietNoise);

    std::vector<float> m_floor;
    std::vector<float> m_cap;
    std::vector<float> m_noise;
};

}  // namespace sonavex::models
