#pragma once

#include <cstddef>
#include <cstdint>

#include "sonavex/com.h"

namespace sonavex {

inline constexpr uint16_t kFormatTagPcm = 1;
inline constexpr uint16_t kFormatTagFloat = 3;
inline constexpr uint16_t kFormatTagExtensible = 0xFFFE;  ///< SubFormat decides.

inline constexpr GUID kSubFormatPcm{1, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};
inline constexpr GUID kSubFormatFloat{3, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};

/// The format of a stream, laid out as in an extensible WAVE file. 8-bit samples are unsigned
/// around 128, wider integers are signed little-endian, floats are nominally within -1..1.
struct AudioFormat {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;  ///< Bytes per frame.
    uint16_t wBitsPerSample;
    uint16_t cbSize;  ///< Size of the fields below: 22 in the extensible form.
    uint16_t wValidBitsPerSample;
    uint32_t dwChannelMask;
    GUID SubFormat;

    friend constexpr bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
static_assert(sizeof(AudioFormat) == 40);
static_assert(offsetof(AudioFormat, nChannels) == 2 && offsetof(AudioFormat, nSamplesPerSec) == 4);
static_assert(offsetof(AudioFormat, nAvgBytesPerSec) == 8);
static_assert(offsetof(AudioFormat, nBlockAlign) == 12);
static_assert(offsetof(AudioFormat, wBitsPerSample) == 14 && offsetof(AudioFormat, cbSize) == 16);
static_assert(offsetof(AudioFormat, wValidBitsPerSample) == 18);
static_assert(offsetof(AudioFormat, dwChannelMask) == 20 && offsetof(AudioFormat, SubFormat) == 24);

/// Reads the tag and the sub-format only, not the width.
constexpr bool IsFloatFormat(const AudioFormat& format) {
    return format.wFormatTag == kFormatTagFloat ||
           (format.wFormatTag == kFormatTagExtensible && format.SubFormat == kSubFormatFloat);
}

/// A format together with the answer of IsFloatFormat.
struct CFloatFormatCheck {
    explicit constexpr CFloatFormatCheck(const AudioFormat* checked)
        : isFloat(IsFloatFormat(*checked)), format(checked) {}

    bool isFloat;
    const AudioFormat* format;
};

/// Brings the block align and the byte rate in step with the channels, the width and the rate.
constexpr void UpdateDerivedFields(AudioFormat& format) {
    format.nBlockAlign = static_cast<uint16_t>(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
}

/// Turns a format into 32-bit float in place and returns its new byte rate.
constexpr uint32_t MakeFloatFormat(AudioFormat& format) {
    if (format.wFormatTag == kFormatTagExtensible) {
        format.SubFormat = kSubFormatFloat;
        format.wValidBitsPerSample = 32;
    } else {
        format.wFormatTag = kFormatTagFloat;
    }
    format.wBitsPerSample = 32;
    UpdateDerivedFields(format);
    return format.nAvgBytesPerSec;
}

constexpr AudioFormat PcmFormat(uint32_t rate, uint32_t channels, uint32_t bits) {
    AudioFormat format{};
    format.wFormatTag = kFormatTagPcm;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<uint16_t>(bits);
    UpdateDerivedFields(format);
    return format;
}

constexpr AudioFormat FloatFormat(uint32_t rate, uint32_t channels) {
    AudioFormat format = PcmFormat(rate, channels, 32);
    MakeFloatFormat(format);
    return format;
}

}  // namespace sonavex
