#pragma once

#include <cstdint>

namespace sonavex {

/// For engines whose windows have a fixed duration: outside these rates they would be a few frames
/// or many megabytes long.
constexpr bool IsPlausibleRate(uint32_t rate) {
    return rate >= 1000 && rate <= 768000;
}

}  // namespace sonavex
