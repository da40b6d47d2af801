/*
 * Stores a metre as a flat run of fields and rebuilds it from one, so WriteBlob and ReadBlob must
 * agree on the order and size of each field. The period and the number of levels come first, then
 * each level as kind, count and entries. A first level of 3 beats and a second of 2 picks take 16
 * + 16 + 36 + 16 + 16 = 100 bytes.
 */
#include "effects/music/beat_detection/beat_blob.h"

#include <algorithm>

#include "framework/byte_record.h"

namespace sonavex::beats {
namespace {

constexpr std::size_t kLevelHeaderBytes = 2 * sizeof(int64_t);
// 12 bytes in the blob, whereas alignment may pad a Beat in memory to 16.
constexpr std::size_t kBeatBytes = sizeof(int64_t) + sizeof(float);
constexpr std::size_t kPickBytes = sizeof(int64_t);

/// Reads one level after the kind and count of its header.
bool ReadEntries(ByteReader& reader, MetricLevel& level, int64_t count,
                 std::size_t firstLevelCount) {
    const std::size_t entryBytes =
        level.kind == MetricLevel::Kind::kBeats ? kBeatBytes : kPickBytes;
    // Has to precede the resizes below, which would otherwise allocate whatever count the blob
    // claims.
    if (count < 0 || !reader.Holds(static_cast<std::size_t>(count), entryBytes)) return false;
    if (level.kind == MetricLevel::Kind::kBeats) {
        level.beats.resize(static_cast<std::size_t>(count));
        for (Beat& beat : level.beats) {
            beat.timeMs = reader.Read<int64_t>();
            beat.salience = reader.Read<float>();
        }
        return !reader.Failed();
    }
    level.picks.resize(static_cast<std::size_t>(count));
    reader.ReadInto(std::span(level.picks));
    return !reader.Failed() && std::ranges::all_of(level.picks, [&](int64_t pick) {
        // A pick is an index into the first level: with 3 beats there, 0 to 2 pass and 3 does not.
        return pick >= 0 && static_cast<uint64_t>(pick) < firstLevelCount;
    });
}

}  // namespace

std::size_t WriteBlob(const Metre& metre, uint8_t* blob) {
    ByteWriter writer(blob);
    writer.Write<int64_t>(metre.periodMs);
    writer.Write<int64_t>(static_cast<int64_t>(metre.levels.size()));
    for (const MetricLevel& level : metre.levels) {
        writer.Write<int64_t>(static_cast<int64_t>(level.kind));
        writer.Write<int64_t>(static_cast<int64_t>(level.Count()));
        // Packed: the entries of 12 bytes are written field by field.
        for (const Beat& beat : level.beats) {
            writer.Write<int64_t>(beat.timeMs);
            writer.Write<float>(beat.salience);
        }
        writer.WriteAll<int64_t>(level.picks);
    }
    return writer.Size();
}

std::optional<Metre> ReadBlob(const uint8_t* blob, std::size_t bytes) {
    ByteReader reader(blob, bytes);
    Metre metre;
    metre.periodMs = reader.Read<int64_t>();
    const auto levelCount = reader.Read<int64_t>();
    // A level takes at least its 16-byte header, so 40 remaining bytes admit two levels at most.
    if (reader.Failed() || metre.periodMs < 0 || levelCount < 0 ||
        !reader.Holds(static_cast<std::size_t>(levelCount), kLevelHeaderBytes))
        return std::nullopt;

    metre.levels.resize(static_cast<std::size_t>(levelCount));
    for (MetricLevel& level : metre.levels) {
        const auto kind = reader.Read<int64_t>();
        const auto count = reader.Read<int64_t>();
        const bool isFirst = &level == &metre.levels.front();
        if (reader.Failed() || kind < 0 || kind > 1 || (isFirst && kind != 0)) return std::nullopt;
        level.kind = static_cast<MetricLevel::Kind>(kind);
        // Levels are read in order, so the first is complete when a later one needs its count. Its
        // own 0 goes unused, as it must hold beats.
        const std::size_t firstCount = isFirst ? 0 : metre.levels.front().Count();
        if (!ReadEntries(reader, level, count, firstCount)) return std::nullopt;
    }
    return metre;
}

}  // namespace sonavex::beats
