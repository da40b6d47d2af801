/*
 * Negates a priority clamped to -19..20 into the nice value of one thread, so 50 gives -20.
 */
#include "platform/system/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace sonavex {

bool SetThreadPriority(uint32_t threadId, int32_t priority) {
    return setpriority(PRIO_PROCESS, threadId, -std::clamp(priority, -19, 20)) == 0;
}

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(gettid());
}

}  // namespace sonavex
