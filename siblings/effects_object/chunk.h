#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "dsp/format_check.h"

namespace sonavex::companion {

/// A short run of frames in float planes, small enough to stay in the cache from stage to stage.
struct Chunk {
    static constexpr std::size_t kMaxFrames = 256;
    using Samples = std::array<float, kMaxFrames>;

    std::span<float> Plane(std::size_t channel) { return std::span(planes[channel]).first(frames); }

    std::array<Samples, kMaxChannels> planes{};
    std::size_t channels = 0;
    std::size_t frames = 0;
};

}  // namespace sonavex::companion
