#include "platform/system/machine.h"

#include <cpuid.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace sonavex {

OsVersion GetOsVersion() {
    utsname system{};
    OsVersion version;
    const bool known = uname(&system) == 0 &&
                       std::sscanf(system.release, "%u.%u", &version.major, &version.minor) == 2;
    return known ? version : OsVersion{};
}

uint32_t ProcessorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

CpuIdLeaf ReadCpuId(uint32_t leaf) {
    CpuIdLeaf result;
    __get_cpuid_count(leaf, 0, &result.eax, &result.ebx, &result.ecx, &result.edx);
    return result;
}

uint32_t ReadExtendedControlRegister0() {
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

}  // namespace sonavex
