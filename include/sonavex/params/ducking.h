#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices and records of DSP_ID_DUCKING.
namespace sonavex::params::ducking {

enum Index : uint32_t {
    kStartTime = 0,     ///< int64_t, write-only: where this pass lies on the timeline, in ms.
    kSensitivity = 1,   ///< uint32_t, 0..100: a threshold from -60 dB up to -3 dB.
    kSegmentCount = 2,  ///< int32_t, read-only. Reading it finds the segments of all ended passes.
    kSegments = 3,      ///< DuckingSegments, read-only. E_FAIL when there are none.
};

/// The host points both arrays at room for the count it last read; the effect fills in the rest.
struct DuckingSegments {
    int32_t count;
    int64_t* starts;  ///< Milliseconds.
    int64_t* ends;
};
static_assert(sizeof(DuckingSegments) == 24);
static_assert(offsetof(DuckingSegments, starts) == 8 && offsetof(DuckingSegments, ends) == 16);

}  // namespace sonavex::params::ducking
