/*
 * Converts an analysis to and from a flat byte record: format, length, then the primary and the
 * secondary repeats, each list led by its count. Writing and reading go field by field in the same
 * order, so a change on one side needs the same change on the other. Reading checks the header
 * before the lists, because the song's length bounds every repeat.
 */
#include "effects/music/remix/analysis_record.h"

#include <cmath>
#include <span>

#include "framework/byte_record.h"
#include "sonavex/params/remix.h"

namespace sonavex::remix {
namespace {

using namespace params::remix;

constexpr uint32_t kMaxChannels = 8;
constexpr int64_t kMaxTotalFrames = int64_t{1} << 48;  // keeps every sum of the planner in range

// Stores 28 bytes a repeat, three 64-bit integers and a float, so no struct padding enters the
// record.
void WriteList(ByteWriter& writer, const std::vector<RepeatRecord>& list) {
    writer.Write<int32_t>(static_cast<int32_t>(list.size()));
    for (const RepeatRecord& repeat : list) {
        writer.Write<int64_t>(repeat.start);
        writer.Write<int64_t>(repeat.lag);
        writer.Write<int64_t>(repeat.length);
        writer.Write<float>(repeat.score);
    }
}

/// A repeat that lies inside the song, and whose earlier stretch does too.
bool IsSound(const RepeatRecord& repeat, int64_t total) {
    // The order matters: start <= total makes total - start non-negative, and comparing the length
    // with that difference avoids a sum that could overflow. In a song of 1000 frames, start 600,
    // lag 200 and length 400 pass; a lag of 700 fails, since the earlier stretch would begin at
    // -100.
    return repeat.lag > 0 && repeat.lag <= repeat.start && repeat.start <= total &&
           repeat.length > 0 && repeat.length <= total - repeat.start &&
           std::isfinite(repeat.score);
}

bool ReadList(ByteReader& reader, int64_t total, std::vector<RepeatRecord>& list) {
    const auto count = reader.Read<int32_t>();
    for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
        RepeatRecord repeat{};
        repeat.start = reader.Read<int64_t>();
        repeat.lag = reader.Read<int64_t>();
        repeat.length = reader.Read<int64_t>();
        repeat.score = reader.Read<float>();
        // Ends at the first unsound repeat, so a wrong count does not keep the loop reading.
        // Repeats already added stay in the list, which ReadAnalysis then discards.
        if (!IsSound(repeat, total)) return false;
        list.push_back(repeat);
    }
    return !reader.Failed();
}

}  // namespace

std::size_t WriteAnalysis(const AnalysisRecord& analysis, void* record) {
    ByteWriter writer(record);
    writer.Write<uint32_t>(analysis.rateHz);
    writer.Write<uint32_t>(analysis.channels);
    writer.Write<uint64_t>(static_cast<uint64_t>(analysis.totalFrames));
    WriteList(writer, analysis.repeats.primary);
    WriteList(writer, analysis.repeats.secondary);
    return writer.Size();
}

std::size_t AnalysisRoom(const RepeatLists& repeats) {
    // Counts the struct size, padding included: three repeats get 96 bytes of room where 84 are
    // written.
    return kRecordHeaderBytes + 2 * kRecordCountBytes +
           sizeof(RepeatRecord) * (repeats.primary.size() + repeats.secondary.size());
}

std::optional<AnalysisRecord> ReadAnalysis(const void* record) {
    ByteReader reader(record, ByteReader::kUnknownSize);
    AnalysisRecord analysis{};
    analysis.rateHz = reader.Read<uint32_t>();
    analysis.channels = reader.Read<uint32_t>();
    const auto total = reader.Read<uint64_t>();
    if (analysis.rateHz == 0 || analysis.channels == 0 || analysis.channels > kMaxChannels ||
        total > static_cast<uint64_t>(kMaxTotalFrames))
        return std::nullopt;
    // The cast follows the range check, as a larger unsigned value could turn negative. A length
    // of zero is accepted, but then no repeat can pass.
    analysis.totalFrames = static_cast<int64_t>(total);
    if (!ReadList(reader, analysis.totalFrames, analysis.repeats.primary) ||
        !ReadList(reader, analysis.totalFrames, analysis.repeats.secondary))
        return std::nullopt;
    return analysis;
}

}  // namespace sonavex::remix
