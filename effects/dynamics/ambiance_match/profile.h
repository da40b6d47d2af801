#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "effects/dynamics/ambiance_match/framing.h"

namespace sonavex::ambiance {

struct BinStatistics {
    float level = 0.0f;
    float spread = 0.0f;
    bool tonal = false;  ///< Its phase advanced steadily. Not stored in a profile block.
};

struct Tone {
    int32_t frequencyHz;
    float amplitude;
};

/// The ambience of one channel: noise per bin, and steady tones.
struct Profile {
    std::vector<BinStatistics> bins;  ///< kBins of them, or none before learning or loading.
    std::vector<Tone> tones;
};

/// Writes the block that hosts store, unless `block` is null, and returns its size.
std::size_t WriteProfileBlock(std::span<const Profile> channels, uint32_t rateHz, void* block);

/// Reads such a block as the profiles of a stream's channels at its rate. None for a block that is
/// malformed; the header is checked before anything after it is touched.
std::optional<std::vector<Profile>> ReadProfileBlock(const void* block, std::size_t channels,
                                                     uint32_t rateHz);

}  // namespace sonavex::ambiance
