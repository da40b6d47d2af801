#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_BEAT_DETECTION_V2, which reports drum hits: low-band onsets
/// ("kicks") and bursts of broadband noise ("snares"), each once, in milliseconds from the start
/// of the stream. A null input block to ProcessData ends the stream and releases every hit.
namespace sonavex::params::beat_detection_v2 {

enum Index : uint32_t {
    kReset = 0,      ///< Write-only; the value is not read. Starts a new stream.
    kBeatCount = 1,  ///< int32_t, read-only: the hits released so far and not yet taken.
    /// int64_t[], read-only: takes the released hits into an array with room for the count
    /// just read. The count itself is not written.
    kBeatTimes = 2,
};

}  // namespace sonavex::params::beat_detection_v2
