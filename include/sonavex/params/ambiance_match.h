#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices and records of DSP_ID_AMBIANCE_MATCH.
namespace sonavex::params::ambiance_match {

enum Index : uint32_t {
    kLastBlock = 0,     ///< bool: the next block ends the pass.
    kMode = 1,          ///< Mode. A new one clears kLastBlock, and learning drops what is held.
    kProfile = 2,       ///< A profile of kProfileSize bytes. Needs a format, which forgets it.
    kProfileSize = 3,   ///< uint32_t, read-only.
    kGain = 4,          ///< float: the level of the added ambience, in dB.
    kLearnLength = 5,   ///< uint64_t: the frames that the learning pass will bring.
    kMemoryBudget = 6,  ///< uint64_t, bytes: a pass that needs as much is kept in kTempFolder.
    kTempFolder = 7,    ///< wchar_t[kFolderCapacity], terminated. The host removes the files.
};

/// Any other value learns.
enum class Mode : uint32_t { kFill = 0, kLearn = 1, kGenerate = 2 };

inline constexpr std::size_t kFolderCapacity = 260;

/// A profile is this header and then, for each channel, `bins` ProfileBins and `tones`
/// ProfileTones. Loading converts it to the stream's channels and rate.
struct ProfileHeader {
    uint32_t reserved;  ///< Neither read nor written.
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t bins;
    uint32_t tones;
};
static_assert(sizeof(ProfileHeader) == 20);
static_assert(offsetof(ProfileHeader, channels) == 4 && offsetof(ProfileHeader, sampleRate) == 8);
static_assert(offsetof(ProfileHeader, bins) == 12 && offsetof(ProfileHeader, tones) == 16);

/// The mean and the standard deviation of a bin's magnitude in unscaled Hann frames of 4096.
struct ProfileBin {
    float level;  ///< kToneLevel where a tone stands in for the bin.
    float spread;
};
static_assert(sizeof(ProfileBin) == 8 && offsetof(ProfileBin, spread) == 4);

/// All zero where a channel has fewer tones than another.
struct ProfileTone {
    float frequencyHz;
    float amplitude;
};
static_assert(sizeof(ProfileTone) == 8 && offsetof(ProfileTone, amplitude) == 4);

inline constexpr float kToneLevel = -100.0f;
/// The bins that the effect writes, and the fewest that it loads.
inline constexpr uint32_t kProfileBins = 2049;
/// The largest profile that it loads.
inline constexpr std::size_t kMaxProfileBytes = 262292;

/// For a header with a sensible number of channels.
constexpr uint64_t ProfileBytes(const ProfileHeader& header) {
    return sizeof(ProfileHeader) + header.channels * (sizeof(ProfileBin) * header.bins +
                                                      sizeof(ProfileTone) * header.tones);
}

}  // namespace sonavex::params::ambiance_match
