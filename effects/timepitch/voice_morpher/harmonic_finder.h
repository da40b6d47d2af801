#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::voice {

struct Harmonic {
    std::size_t number;  ///< 1 for the fundamental.
    float frequencyHz;
    float levelDb;
    float phase;  ///< At the centre of the frame, in radians.
};

/// Whether the highest level near `bin` is a clean peak, which slopes away on both sides.
bool IsSpectralPeak(std::span<const float> levelsDb, std::size_t bin);

/// Picks the spectral peaks that belong to the harmonics of a known pitch.
class HarmonicFinder {
public:
    HarmonicFinder(uint32_t sampleRate, std::size_t transformSize, std::size_t maxHarmonics);

    /// The harmonics that were found, in ascending order; valid until the next call.
    std::span<const Harmonic> Find(float pitchHz, std::span<const float> spectrum,
                                   std::span<const float> levelsDb);

private:
    struct Peak {
        float bin;
        float levelDb;
    };

    void FindPeaks(std::span<const float> levelsDb);

    float m_binHz;
    float m_nyquistHz;
    std::size_t m_maxHarmonics;
    std::vector<Peak> m_peaks;
    std::vector<Harmonic> m_harmonics;
};

}  // namespace sonavex::voice
