#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace sonavex {

/// A view of `count` elements of a work buffer that only ever grows. Its data is never null, so it
/// can be passed to an interface that refuses null even for an empty block.
template <typename T, typename Allocator>
std::span<T> Scratch(std::vector<T, Allocator>& buffer, std::size_t count) {
    if (buffer.size() < count || buffer.empty()) buffer.resize(std::max<std::size_t>(count, 1));
    return {buffer.data(), count};
}

/// As `Scratch`, for a buffer whose content need not survive a call: when it must grow, the old
/// storage is released before the new is taken, so that the two are never held at once and nothing
/// is copied.
template <typename T, typename Allocator>
std::span<T> ScratchAnew(std::vector<T, Allocator>& buffer, std::size_t count) {
    if (buffer.size() < count) buffer = std::vector<T, Allocator>(buffer.get_allocator());
    return Scratch(buffer, count);
}

}  // namespace sonavex
