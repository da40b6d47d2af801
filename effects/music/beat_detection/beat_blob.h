#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "effects/music/beat_detection/metre.h"

namespace sonavex::beats {

/// Writes the metre as a blob and answers its size; with a null `blob` it only counts.
std::size_t WriteBlob(const Metre& metre, uint8_t* blob);

/// Reads a blob that hosts stored and give back. Nothing is allocated for a count that the bytes
/// cannot hold, and std::nullopt answers a blob that ends early or does not hold together: a
/// negative period or count, an unknown kind, a first level that is not of beats, or a pick
/// outside the first level. Bytes after the last level are ignored.
std::optional<Metre> ReadBlob(const uint8_t* blob, std::size_t bytes);

}  // namespace sonavex::beats
