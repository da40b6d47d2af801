#pragma once

#include <cstdint>

namespace sonavex {

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
};

/// The version of the running kernel, or {0, 0} when it cannot be read.
OsVersion GetOsVersion();

/// The number of logical processors, at least 1.
uint32_t ProcessorCount();

struct CpuIdLeaf {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

/// All zero for a leaf that the processor does not have.
CpuIdLeaf ReadCpuId(uint32_t leaf);

/// Which register files the system saves. Only to be read when leaf 1 reports OSXSAVE.
uint32_t ReadExtendedControlRegister0();

}  // namespace sonavex
