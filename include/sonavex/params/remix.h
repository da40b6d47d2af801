#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices and records of DSP_ID_REMIX.
///
/// The host plays the whole song through the effect once, setting kEndOfInput before the last
/// block, and ends the pass with Reset, which analyses the song's repetitions. Each read of
/// kSegmentCount then plans the song anew to kTargetLength, and kSegments hands out that plan. The
/// analysis can be stored through kAnalysisData and loaded again in place of a pass.
namespace sonavex::params::remix {

enum Index : uint32_t {
    kTargetLength = 0,      ///< float seconds, 10..86400.
    kLengthTolerance = 1,   ///< float seconds, 1..30: how near the target counts as reached.
    kVariation = 2,         ///< uint32_t, 0..100: 0 the best plan, higher values others.
    kEndOfInput = 3,        ///< bool: the next block is the last of the pass.
    kAnalysisProgress = 4,  ///< float 0..1, read-only; may be read while Reset analyses.
    kSegmentCount = 5,      ///< uint32_t, read-only. Reading it plans.
    kSegments = 6,          ///< RemixSegment[count], read-only.
    kAbortAnalysis = 7,     ///< bool, write-only; may be set while Reset analyses.
    kPlanProgress = 8,      ///< float 0..1, read-only; may be read while kSegmentCount plans.
    kAnalysisDataSize = 9,  ///< uint32_t bytes, read-only: room enough for kAnalysisData.
    kAnalysisData = 10,     ///< The analysis record below, read or written.
};

/// One range of the song, in input samples from the first sample fed. Played one after the other,
/// the segments of a plan make the remix.
struct RemixSegment {
    int64_t start;
    int64_t length;
};
static_assert(sizeof(RemixSegment) == 16 && offsetof(RemixSegment, length) == 8);

/// The analysis record is packed and little-endian, with no size of its own:
///   u32 sample rate, u32 channels, u64 total frames,
///   i32 primary count, that many repeats, i32 secondary count, that many repeats.
/// A repeat is i64 start, i64 lag, i64 length (input samples) and f32 score: the input from start
/// to start + length sounds like the input lag samples earlier.
inline constexpr std::size_t kRecordHeaderBytes = 16;
inline constexpr std::size_t kRecordCountBytes = 4;
inline constexpr std::size_t kRepeatBytes = 28;

}  // namespace sonavex::params::remix
