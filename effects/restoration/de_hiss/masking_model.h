#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/frame_layout.h"

// Perceptual measures of MDCT frames, for gain rules other than the gate. The effect's own output
// does not depend on them.

namespace sonavex::dehiss {

/// The coefficients of three successive frames.
struct FrameTriple {
    std::span<const float> previous;
    std::span<const float> current;
    std::span<const float> next;
};

/// Writes the power spectrum of the middle frame, with the sine part that an MDCT lacks estimated
/// from its neighbours. Returns its tonality: 0 for a flat spectrum, 1 for a pure tone or silence.
float EstimateMdstAndTonality(const FrameTriple& frames, std::span<float> power);

/// Weights each coefficient by a steep function of how far it stands above the profile.
void WienerGains(std::span<const float> coefficients, std::span<const float> profile,
                 std::span<float> weighted);

/// Johnston's masking threshold in 25 Bark bands, with a full-scale constant taken as 120 dB SPL.
class MaskingModel {
public:
    static constexpr std::size_t kBands = 25;
    using BandPowers = std::array<float, kBands>;

    explicit MaskingModel(const FrameLayout& layout);

    /// The noise power that each band of a frame would hide.
    BandPowers ComputeMaskingThreshold(std::span<const float> power, float tonality) const;

private:
    float Spreading(std::size_t masker, std::size_t band) const {
        return m_spreading[kBands - 1 + band - masker];
    }

    std::vector<std::size_t> m_bandOfBin;
    std::array<float, 2 * kBands - 1> m_spreading{};
    BandPowers m_normalisation{};
    BandPowers m_absoluteThreshold{};
};

}  // namespace sonavex::dehiss
