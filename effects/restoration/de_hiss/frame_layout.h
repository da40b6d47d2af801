#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/mdct.h"

namespace sonavex::dehiss {

/// The power of two that lasts 85 ms or more: 4096 at 44.1 and 48 kHz.
std::size_t FrameLengthFor(uint32_t sampleRate);

/// How a rate is framed, with the tables that all channels share. A frame is two hops, and has as
/// many bins as a hop has samples.
struct FrameLayout {
    static constexpr std::size_t kShortestFrame = 8;

    /// The rate must give at least kShortestFrame.
    explicit FrameLayout(uint32_t rate);

    /// Not limited to the bins that exist. A NaN gives 0.
    std::size_t FrequencyToBin(float frequencyHz) const;

    uint32_t sampleRate;
    std::size_t frameLength;
    std::size_t bins;
    std::vector<float> window;  ///< Before the MDCT and after its inverse.
    /// The lowest coefficient of a full-scale constant: 0 dB of a noise profile.
    float profileReference;
};

/// The MDCT behind a layout's window.
class FrameTransform {
public:
    /// Keeps a view of the layout's window.
    explicit FrameTransform(const FrameLayout& layout)
        : m_window(layout.window), m_mdct(layout.frameLength), m_windowed(layout.frameLength) {}

    void Analyse(std::span<const float> frame, std::span<float> coefficients);

private:
    std::span<const float> m_window;
    Mdct m_mdct;
    std::vector<float> m_windowed;
};

/// The coefficients of a full-scale constant, by which levels are calibrated.
std::vector<float> CalibrationCoefficients(const FrameLayout& layout);

}  // namespace sonavex::dehiss
