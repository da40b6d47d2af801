#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/numeric/real_transform.h"

namespace sonavex::voice {

/// No level is ever lower, so that silence stays finite.
inline constexpr float kFloorDb = -150.0f;

/// The levels of the first levelsDb.size() bins of a spectrum of (real, imaginary) pairs.
void MeasureLevels(std::span<const float> spectrum, std::span<float> levelsDb);

/// Transforms Blackman-Harris frames with their centre as the origin of time. A steady sinusoid
/// then shows as one lobe of half its amplitude, with its phase at the centre in every bin.
class ZeroPhaseSpectrum {
public:
    /// Both are even. A window shorter than the transform is padded with zeros.
    ZeroPhaseSpectrum(std::size_t windowLength, std::size_t transformSize);

    std::span<const float> Window() const { return m_window; }

    /// Reads one window's length of samples and writes bins 0..transformSize / 2 as pairs.
    void Analyse(std::span<const float> samples, std::span<float> spectrum);

private:
    std::vector<float> m_window;
    numeric::RealTransform<float> m_transform;
    numeric::AlignedVector<float> m_frame;
};

}  // namespace sonavex::voice
