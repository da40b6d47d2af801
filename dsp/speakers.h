#pragma once

#include <cstddef>
#include <cstdint>

namespace sonavex {

/// The bits of a channel mask. A stream's channels stand in the order of their bits.
enum Speaker : uint32_t {
    kFrontLeft = 0x1,
    kFrontRight = 0x2,
    kFrontCentre = 0x4,
    kLowFrequency = 0x8,
    kBackLeft = 0x10,
    kBackRight = 0x20,
    kBackCentre = 0x100,
    kSideLeft = 0x200,
    kSideRight = 0x400,
};

/// The usual layout of 1 to 8 channels.
constexpr uint32_t StandardSpeakerMask(std::size_t channels) {
    constexpr uint32_t kMasks[] = {0x1, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
    return kMasks[channels - 1];
}

/// Where a channel stands in the usual layout of `channels`.
constexpr Speaker StandardSpeaker(std::size_t channels, std::size_t channel) {
    uint32_t mask = StandardSpeakerMask(channels);
    for (; channel > 0; --channel) mask &= mask - 1;
    return static_cast<Speaker>(mask & -mask);
}

}  // namespace sonavex
