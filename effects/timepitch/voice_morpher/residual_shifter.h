#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/timepitch/voice_morpher/polyline.h"

namespace sonavex::voice {

/// Rebuilds what the harmonics leave unexplained, such as breath and consonants, from its warped
/// magnitudes. Every frame gets the same phases.
class ResidualShifter {
public:
    /// One phase for each bin below half the sample rate.
    ResidualShifter(float binHz, std::span<const float> phases);

    /// Before the first Shift, too.
    void SetWarp(std::span<const Knot> warp);

    /// Replaces a spectrum of (real, imaginary) pairs. With a `pitchHz` above 0, only what lies
    /// near its harmonics is kept.
    void Shift(float pitchHz, std::span<float> spectrum);

private:
    void WarpLevels();
    void ApplyComb(float pitchHz);

    float m_binHz;
    std::vector<float> m_phasors;
    std::vector<float> m_sourceBins;  ///< Where each bin reads its level.
    std::vector<Knot> m_levelLine;    ///< Level in dB over bins.
    std::vector<float> m_levelsDb;
    std::vector<float> m_magnitudes;
    std::vector<float> m_comb;
};

}  // namespace sonavex::voice
