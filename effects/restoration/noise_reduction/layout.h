#pragma once

#include <array>
#include <cstddef>
#include <span>

/// The stages of KvAuNR. All of them count in 16-bit units: full scale is 32768.
namespace sonavex::nr {

inline constexpr std::size_t kHop = 512;
inline constexpr std::size_t kFrameLength = 2 * kHop;
inline constexpr std::size_t kBands = 32;

/// Band b takes the places kBandEdges[b] to kBandEdges[b + 1] among a hop's subband samples, and
/// covers the same range of bins in a frame's spectrum.
inline constexpr std::array<std::size_t, kBands + 1> kBandEdges{
    0,  2,  4,  6,  8,  10, 12,  14,  16,  18,  20,  22,  24,  26,  28,  30, 32,
    40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512};

/// Magnitudes of the unscaled transform of a frame.
using Spectrum = std::array<float, kHop>;
/// The subband samples of one hop, band after band.
using Subbands = std::array<float, kHop>;
using BandValues = std::array<float, kBands>;

/// The part of a Spectrum or of Subbands that belongs to one band.
template <typename Values>
auto BandOf(Values& values, std::size_t band) {
    return std::span(values).subspan(kBandEdges[band], kBandEdges[band + 1] - kBandEdges[band]);
}

}  // namespace sonavex::nr
