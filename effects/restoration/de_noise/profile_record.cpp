/*
 * Stores the noise profiles of a group of engines as one flat record, a header followed by a run
 * of float levels for each channel, and hands such a record to engines that may differ from it in
 * number or bin count. Sizing and writing take the bin count from the first engine, so the engines
 * must share it. Loading checks the channel count first, because MapChannels divides by it, and
 * then finds each engine's levels through the map.
 */
#include "effects/restoration/de_noise/profile_record.h"

#include <algorithm>
#include <vector>

#include "framework/byte_record.h"
#include "sonavex/params/de_noise.h"

namespace sonavex::denoise {
namespace {

using params::de_noise::NoiseProfileRecord;

constexpr ProfileChannelMap kIdentity{0, 1, 2, 3, 4, 5, 6, 7};

ProfileChannelMap MapDown(std::size_t recordChannels, std::size_t streamChannels) {
    if (streamChannels == 1 && (recordChannels == 6 || recordChannels == 8)) return {2};  // centre
    // The second pair comes from record channels 4 and 5, passing over 2 and 3.
    if (streamChannels == 4) return {0, 1, 4, 5};
    return kIdentity;
}

ProfileChannelMap MapUp(std::size_t recordChannels, std::size_t streamChannels) {
    if (streamChannels == 4) return {0, 1, 0, 1};
    if (streamChannels != 6 && streamChannels != 8) return kIdentity;
    // The centre and the low-frequency channel take the front left.
    if (recordChannels == 2) return {0, 1, 0, 0, 0, 1, 0, 1};
    // A mono record also lands here for six channels; MapChannels then folds its indices to 0.
    if (recordChannels == 4 || streamChannels == 6) return {0, 1, 0, 0, 2, 3, 2, 3};
    return {0, 1, 2, 3, 4, 5, 4, 5};
}

}  // namespace

ProfileChannelMap MapChannels(std::size_t recordChannels, std::size_t streamChannels) {
    ProfileChannelMap map = kIdentity;
    if (streamChannels < recordChannels) map = MapDown(recordChannels, streamChannels);
    if (streamChannels > recordChannels) map = MapUp(recordChannels, streamChannels);
    // The modulo keeps each index inside the record: under the identity map, a mono record serves
    // a stereo stream as {0, 0}.
    for (std::size_t& channel : map) channel %= recordChannels;
    return map;
}

uint32_t ProfileRecordSize(std::span<const CNoiseReductionEngine> engines) {
    return static_cast<uint32_t>(sizeof(NoiseProfileRecord) +
                                 engines.size() * engines[0].Bins() * sizeof(float));
}

void WriteProfileRecord(std::span<const CNoiseReductionEngine> engines, uint32_t sampleRate,
                        void* record) {
    std::vector<float> levelsDb(engines[0].Bins());
    ByteWriter writer(record);
    // Whatever precedes channels in the header is passed over, not written.
    writer.Skip(offsetof(NoiseProfileRecord, channels));
    writer.Write<uint32_t>(engines.size());
    writer.Write<uint32_t>(sampleRate);
    writer.Write<uint32_t>(levelsDb.size());
    for (const CNoiseReductionEngine& engine : engines) {
        engine.GetNoiseProfile(levelsDb);
        writer.WriteAll<float>(levelsDb);
    }
}

HRESULT LoadProfileRecord(const void* record, std::span<CNoiseReductionEngine> engines) {
    ByteReader levelsStart(record, ByteReader::kUnknownSize);
    const auto header = levelsStart.Read<NoiseProfileRecord>();
    if (header.channels < 1 || header.channels > kMaxChannels) return E_INVALIDARG;

    const ProfileChannelMap map = MapChannels(header.channels, engines.size());
    std::vector<float> levelsDb(std::min<std::size_t>(header.bins, engines[0].Bins()));
    for (std::size_t c = 0; c < engines.size(); ++c) {
        // Each copy starts again at the first level, so a record channel can serve several
        // engines. The step uses the record's own bin count even when fewer are read: with 513
        // bins, channel 1 starts 2052 bytes in.
        ByteReader reader = levelsStart;
        reader.Skip(map[c] * header.bins * sizeof(float));
        reader.ReadInto(std::span(levelsDb));
        engines[c].SetNoiseProfile(levelsDb);
    }
    return S_OK;
}

}  // namespace sonavex::denoise
