/*
 * Lets a std::vector keep its elements in storage that starts at a multiple of 64 bytes.
 */
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace sonavex::numeric {

/// Allocates on cache-line boundaries.
template <typename T>
struct AlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    AlignedAllocator() = default;
    template <typename U>
    explicit AlignedAllocator(const AlignedAllocator<U>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new(count * sizeof(T), kAlignment));
    }
    // Memory from the aligned operator new must go back with the same alignment.
    void deallocate(T* memory, std::size_t) { ::operator delete(memory, kAlignment); }

    // Without state, allocators compare equal, so one vector can take over another's memory.
    friend bool operator==(const AlignedAllocator&, const AlignedAllocator&) = default;
};

template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

}  // namespace sonavex::numeric
