#pragma once

#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace sonavex {

/// Starts a thread. The result is not joinable when the system refuses.
template <typename Routine>
std::thread TryStartThread(Routine&& routine) {
    try {
        return std::thread(std::forward<Routine>(routine));
    } catch (const std::system_error&) {
        return {};
    }
}

/// Applies a priority (0 normal, positive more urgent) to the calling thread's or another's
/// system id. Raising it usually needs privileges; false when the system refuses.
bool SetThreadPriority(uint32_t threadId, int32_t priority);
uint32_t CurrentThreadId();

}  // namespace sonavex
