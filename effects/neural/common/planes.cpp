/*
 * Folds neighbouring channels into a mean, or into mid and side, before processing, and unfolds
 * the produced frames afterwards.
 */
#include "effects/neural/common/planes.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"

namespace sonavex::neural {

void MixToMean(const PlanarBlock& block, ChannelGroup group, std::span<float> mean) {
    // Starts as a view of the first input, so a group of one is just scaled by 1. After the first
    // addition the sum lives in `mean`, which must not be a later input.
    std::span<const float> sum = block.In(group.first);
    for (std::size_t c = 1; c < group.count; ++c) {
        numeric::Add(sum, block.In(group.first + c), mean);
        sum = mean;
    }
    numeric::Scale(sum, 1.0f / static_cast<float>(group.count), mean);
}

void SplitPair(const PlanarBlock& block, std::size_t first, std::span<float> mid,
               std::span<float> side) {
    // The inputs are read again for the side, so `mid` must not overlap them.
    MixToMean(block, {first, 2}, mid);
    numeric::Subtract(block.In(first), block.In(first + 1), side);
    numeric::Scale(side, 0.5f, side);
}

void JoinPair(const PlanarBlock& block, std::size_t first) {
    const std::span<float> left = block.Out(first).first(block.producedFrames);
    const std::span<float> right = block.Out(first + 1).first(block.producedFrames);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Saved before left[i] is overwritten: mid 0.5 and side 0.3 give 0.8 and 0.2.
        const float mid = left[i];
        left[i] = mid + right[i];
        right[i] = mid - right[i];
    }
}

void SpreadOutput(const PlanarBlock& block, ChannelGroup group) {
    const std::span<const float> produced = block.Out(group.first).first(block.producedFrames);
    for (std::size_t c = 1; c < group.count; ++c)
        std::ranges::copy(produced, block.Out(group.first + c).begin());
}

}  // namespace sonavex::neural
