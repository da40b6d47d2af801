#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "effects/music/remix/repeat_record.h"

namespace sonavex::remix {

/// The stored form of an analysis: the song's format and length, and its repetitions.
struct AnalysisRecord {
    uint32_t rateHz;
    uint32_t channels;
    int64_t totalFrames;
    RepeatLists repeats;
};

/// The bytes that WriteAnalysis writes; with a null record only counts.
std::size_t WriteAnalysis(const AnalysisRecord& analysis, void* record);
/// What a caller should offer for WriteAnalysis: four bytes more a repeat than it needs.
std::size_t AnalysisRoom(const RepeatLists& repeats);

/// Reads a record that a host stored, repeat by repeat, since no size comes with it. Empty unless
/// every field is one that WriteAnalysis could have written.
std::optional<AnalysisRecord> ReadAnalysis(const void* record);

}  // namespace sonavex::remix
