#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices and records of DSP_ID_BEAT_DETECTION.
///
/// The host streams a song, calls Reset to analyse it, and then reads the result: the beat period,
/// and for a chosen period of interest the beats of the matching metrical level.
namespace sonavex::params::beat_detection {

enum Index : uint32_t {
    kClear = 0,       ///< Write-only, value not read: forgets the song for a new one.
    kBeatPeriod = 1,  ///< int64_t, ms: the period of interest; 0 selects every beat.
    kAnalysis = 2,    ///< BeatAnalysis: the stored analysis, to keep and give back later.
    kBeatCount = 3,   ///< uint32_t, read-only: beats in the level chosen by kBeatPeriod.
    kBeatTimes =
        4,  ///< BeatList, read-only: at most kBeatCount times, thresholded, a period apart.
};

/// The analysis as bytes. Reading with a null `blob` gives only `blobBytes`; with room of that
/// size it also gives the blob and the period. Writing imports a blob that a reading gave; a blob
/// that does not hold together is refused (E_INVALIDARG) and nothing changes.
///
/// The blob is little-endian and packed: int64 period, int64 level count, then per level int64
/// kind, int64 entry count and the entries. A kind 0 level holds int64 time (ms) and float
/// salience (-1 for a beat without an onset), 12 bytes each; a kind 1 level holds int64 indices
/// into the first level, which is of kind 0.
struct BeatAnalysis {
    int64_t periodMs;
    uint32_t blobBytes;
    uint32_t reserved;
    uint8_t* blob;
};
static_assert(sizeof(BeatAnalysis) == 24);
static_assert(offsetof(BeatAnalysis, blobBytes) == 8 && offsetof(BeatAnalysis, blob) == 16);

/// Point `times` at room for kBeatCount values; the effect writes the times and the count. Without
/// an analysis nothing is written, not even the count.
struct BeatList {
    uint32_t count;
    uint32_t reserved;
    int64_t* times;  ///< Milliseconds from the start of the stream.
};
static_assert(sizeof(BeatList) == 16);
static_assert(offsetof(BeatList, times) == 8);

}  // namespace sonavex::params::beat_detection
