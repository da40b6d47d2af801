#pragma once

#include <cstddef>
#include <span>

#include "framework/planar_effect.h"

namespace sonavex::neural {

/// Neighbouring channels that are processed as one.
struct ChannelGroup {
    std::size_t first;
    std::size_t count;
};

/// Writes the mean of the group's input planes. `mean` may be the first of them.
void MixToMean(const PlanarBlock& block, ChannelGroup group, std::span<float> mean);

/// Copies the frames produced in the group's first output plane to its others.
void SpreadOutput(const PlanarBlock& block, ChannelGroup group);

/// Writes the mid and the side of a pair's input planes: their mean, and half their difference.
void SplitPair(const PlanarBlock& block, std::size_t first, std::span<float> mid,
               std::span<float> side);

/// Turns the mid and the side produced in a pair's output planes into its left and right.
void JoinPair(const PlanarBlock& block, std::size_t first);

}  // namespace sonavex::neural
