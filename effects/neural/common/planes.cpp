#include "effects/neural/common/planes.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"

namespace sonavex::neural {

void MixToMean(const PlanarBlock& block, ChannelGroup group, std::span<float> mean) {
    std::span<const float> sum = block.In(group.first);
    for (std::size_t c = 1; c < group.count; ++c) {
        numeric::Add(sum, block.In(group.first + c), mean);
        sum = mean;
    }
    numeric::Scale(sum, 1.0f / static_cast<float>(group.count), mean);
}

void SpreadOutput(const PlanarBlock& block, ChannelGroup group) {
    const std::span<const float> produced = block.Out(group.first).first(block.producedFrames);
    for (std::size_t c = 1; c < group.count; ++c)
        std::ranges::copy(produced, block.Out(group.first + c).begin());
}

}  // namespace sonavex::neural
