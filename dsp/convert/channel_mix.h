#pragma once

#include <cstddef>
#include <span>

#include "dsp/pcm.h"

// Fixed conversions between interleaved layouts of 1 to 8 channels, in the standard speaker order:
// front left, front right, centre, low frequency, back left, back right, side left, side right.

namespace sonavex {

/// Places the samples among more channels, unchanged; the others are silent. Mono feeds both
/// fronts of stereo and quad, and the centre of every other layout.
void Upmix(SampleType type, ByteSpan in, std::size_t inChannels, WritableByteSpan out,
           std::size_t outChannels);

/// Folds into fewer channels. The sums are clamped to -1..1, not normalised.
void Downmix(std::span<const float> in, std::size_t inChannels, std::span<float> out,
             std::size_t outChannels);

}  // namespace sonavex
