#pragma once

#include <cstddef>
#include <cstdint>

namespace sonavex {

/// The sizes of the harmonic-percussive split, which keep their meaning in seconds and hertz
/// at every rate.
struct SplitterGeometry {
    explicit SplitterGeometry(uint32_t sampleRate);

    std::size_t Bins() const { return frameLength / 2 + 1; }
    /// A frame can be split once this many later ones are known.
    std::size_t LookAheadFrames() const { return timeMedianFrames / 2; }

    std::size_t frameLength;
    std::size_t hop;
    std::size_t frequencyMedianBins;  ///< Odd.
    std::size_t timeMedianFrames;     ///< Odd.
    std::size_t maskBins;             ///< The bins above always count as harmonic.
    std::size_t weightBins;           ///< The bins that decide whether a frame is split.
    float thresholdBase;
};

}  // namespace sonavex
