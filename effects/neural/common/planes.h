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

}  // namespace sonavex::neural
