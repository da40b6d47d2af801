/*
 * Converts profiles to and from the flat block that hosts store, and fits a stored block to a
 * stream with another rate or channel layout. Reading checks the header, takes the stored channels
 * in order, resamples their bins where the rates differ, and finally gives the stream's channels
 * copies of them. After the header, a block holds the bins and then the tones of one channel after
 * another, so writer and reader must step through it in the same order.
 */
#include "effects/dynamics/ambiance_match/profile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "framework/byte_record.h"
#include "sonavex/params/ambiance_match.h"

namespace sonavex::ambiance {
namespace {

using namespace params::ambiance_match;

static_assert(kBins == kProfileBins);

/// For each channel of a stream, the channel of a profile with another layout that it uses.
struct ChannelMap {
    std::size_t streamChannels;
    std::size_t fewestStored;
    std::size_t mostStored;
    // Indexed by stream channel. Entries beyond streamChannels are zero and are not looked up.
    std::array<std::size_t, kMaxChannels> sources;
};

/// The first row that fits holds.
constexpr ChannelMap kChannelMaps[] = {
    {1, 6, 6, {2}},
    {1, 8, 8, {2}},
    {4, 2, 3, {0, 1, 0, 1}},
    {4, 5, 8, {0, 1, 4, 5}},
    {6, 2, 2, {0, 1, 0, 0, 0, 1}},
    {6, 3, 5, {0, 1, 0, 0, 2, 3}},
    {8, 2, 2, {0, 1, 0, 0, 0, 1, 0, 1}},
    {8, 4, 4, {0, 1, 0, 0, 2, 3, 2, 3}},
    {8, 3, 7, {0, 1, 2, 3, 4, 5, 4, 5}},
};

// The first match wins, so the row for exactly 4 stored channels must stay above the one for 3 to
// 7. Without a row the channel keeps its number. The remainder wraps what the store lacks: channel
// 5 of a 6-channel stream maps to 3, which becomes 0 when 3 channels are stored. `stored` must not
// be 0, which IsSound ensures.
std::size_t SourceChannel(std::size_t channel, std::size_t streamChannels, std::size_t stored) {
    const ChannelMap* map = std::ranges::find_if(kChannelMaps, [=](const ChannelMap& row) {
        return row.streamChannels == streamChannels && stored >= row.fewestStored &&
               stored <= row.mostStored;
    });
    return (map == std::end(kChannelMaps) ? channel : map->sources[channel]) % stored;
}

/// Adds up what lies between two fractional bin positions.
BinStatistics SumBetween(std::span<const BinStatistics> bins, float from, float to) {
    constexpr BinStatistics kAboveTheProfile{1e-7f, 1e-8f};
    const auto first = static_cast<std::size_t>(TruncateSaturating(from, 0, kBins));
    const auto last = static_cast<std::size_t>(TruncateSaturating(to, 0, kBins));
    // On the way to a higher rate, the top bins start beyond the old grid and get a tiny fixed
    // noise instead.
    if (first == kBins) return kAboveTheProfile;

    BinStatistics sum;
    const auto add = [&](std::size_t bin, float weight) {
        sum.level += weight * bins[bin].level;
        sum.spread += weight * bins[bin].spread;
    };
    // From 2.5 to 4.25, bin 2 counts by 0.5, bin 4 by 0.25 and bin 3 in full. Within a single bin
    // the weight is the distance itself.
    add(first, (first == last ? to : static_cast<float>(first + 1)) - from);
    if (first == last || last == kBins) return sum;
    add(last, to - static_cast<float>(last));
    for (std::size_t bin = first + 1; bin < last; ++bin) add(bin, 1.0f);
    return sum;
}

/// Moves the bins to the frequency grid of another rate. Marks of tones get blended with their
/// neighbours, but stay negative and so stay unfilled.
void ConvertRate(std::vector<BinStatistics>& bins, uint32_t fromHz, uint32_t toHz) {
    constexpr float kTrim = 0.75f;
    const float ratio = static_cast<float>(toHz) / static_cast<float>(fromHz);
    // At twice the rate a bin sums two old ones and is scaled by 1 / 1.5, so two levels of 0.3
    // give 0.4. At half the rate the factor is 1.5. Equal rates would still scale by 0.75, which
    // is why the caller skips the conversion then.
    const float gain = 1.0f / (toHz > fromHz ? ratio * kTrim : ratio / kTrim);
    // The sums need the old values: at a lower rate, bin k draws on bins below k, which the loop
    // has already overwritten.
    const std::vector<BinStatistics> old = bins;
    for (std::size_t k = 0; k < kBins; ++k) {
        const BinStatistics sum = k == 0 ? old[0]
                                         : SumBetween(old, static_cast<float>(k) * ratio,
                                                      static_cast<float>(k + 1) * ratio);
        bins[k] = {sum.level * gain, sum.spread * gain};
    }
}

bool IsSound(const ProfileHeader& header) {
    // More than kBins bins are accepted, because ReadChannel drops the surplus; fewer are refused,
    // as later code counts on kBins.
    return header.channels >= 1 && header.channels <= kMaxChannels && header.sampleRate > 0 &&
           header.bins >= kBins && ProfileBytes(header) <= kMaxProfileBytes;
}

std::optional<Profile> ReadChannel(ByteReader& reader, const ProfileHeader& header) {
    Profile profile;
    for (uint32_t k = 0; k < header.bins; ++k) {
        const auto bin = reader.Read<ProfileBin>();
        if (!std::isfinite(bin.level) || !std::isfinite(bin.spread)) return std::nullopt;
        // Surplus bins are read all the same, since the tones start after the last of them.
        if (k < kBins) profile.bins.push_back({bin.level, bin.spread});
    }
    for (uint32_t k = 0; k < header.tones; ++k) {
        const auto tone = reader.Read<ProfileTone>();
        if (!std::isfinite(tone.frequencyHz) || !std::isfinite(tone.amplitude)) return std::nullopt;
        profile.tones.push_back(
            {TruncateSaturating(tone.frequencyHz, INT32_MIN, INT32_MAX), tone.amplitude});
    }
    return profile;
}

}  // namespace

std::size_t WriteProfileBlock(std::span<const Profile> channels, uint32_t rateHz, void* block) {
    // The header has one tone count for the whole block, so shorter lists are padded to the
    // longest. Padding tones have a frequency of 0, which ToneBank skips.
    std::size_t toneSlots = 0;
    for (const Profile& profile : channels) toneSlots = std::max(toneSlots, profile.tones.size());

    ByteWriter writer(block);
    writer.Skip(sizeof(ProfileHeader::reserved));
    writer.Write<uint32_t>(static_cast<uint32_t>(channels.size()));
    writer.Write<uint32_t>(rateHz);
    writer.Write<uint32_t>(kBins);
    writer.Write<uint32_t>(static_cast<uint32_t>(toneSlots));
    // A copy, so that the padding does not reach the caller's profile. A profile without bins is
    // written as kBins zeros, and therefore reads back with bins.
    for (Profile profile : channels) {
        profile.bins.resize(kBins);
        profile.tones.resize(toneSlots);
        for (const BinStatistics& bin : profile.bins)
            writer.Write<ProfileBin>({bin.level, bin.spread});
        for (const Tone& tone : profile.tones)
            writer.Write<ProfileTone>({static_cast<float>(tone.frequencyHz), tone.amplitude});
    }
    return writer.Size();
}

std::optional<std::vector<Profile>> ReadProfileBlock(const void* block, std::size_t channels,
                                                     uint32_t rateHz) {
    // The block comes without a length, so it must be as long as its header announces.
    ByteReader reader(block, ByteReader::kUnknownSize);
    const auto header = reader.Read<ProfileHeader>();
    if (!IsSound(header)) return std::nullopt;

    std::vector<Profile> stored;
    for (uint32_t c = 0; c < header.channels; ++c) {
        std::optional<Profile> profile = ReadChannel(reader, header);
        if (!profile) return std::nullopt;
        if (header.sampleRate != rateHz) ConvertRate(profile->bins, header.sampleRate, rateHz);
        stored.push_back(std::move(*profile));
    }

    std::vector<Profile> profiles;
    for (std::size_t c = 0; c < channels; ++c)
        profiles.push_back(stored[SourceChannel(c, channels, stored.size())]);
    return profiles;
}

}  // namespace sonavex::ambiance
