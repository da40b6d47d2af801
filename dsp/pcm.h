#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "sonavex/audio_format.h"

// Reading and writing samples in the byte streams that hosts exchange. No alignment is assumed.

namespace sonavex {

using ByteSpan = std::span<const uint8_t>;
using WritableByteSpan = std::span<uint8_t>;

/// The bytes of a contiguous range.
template <typename Range>
ByteSpan AsBytes(const Range& range) {
    return {reinterpret_cast<const uint8_t*>(std::data(range)), std::span(range).size_bytes()};
}

template <typename Range>
WritableByteSpan AsWritableBytes(Range&& range) {
    return {reinterpret_cast<uint8_t*>(std::data(range)), std::span(range).size_bytes()};
}

enum class SampleType { kUint8, kInt16, kInt24, kInt32, kFloat };

/// Any width but 8, 16 and 24 counts as 32.
constexpr SampleType SampleTypeOf(uint32_t bits, bool isFloat) {
    switch (bits) {
        case 8: return SampleType::kUint8;
        case 16: return SampleType::kInt16;
        case 24: return SampleType::kInt24;
        default: return isFloat ? SampleType::kFloat : SampleType::kInt32;
    }
}

constexpr SampleType SampleTypeOf(const AudioFormat& format) {
    return SampleTypeOf(format.wBitsPerSample, IsFloatFormat(format));
}

constexpr std::size_t BytesPerSample(SampleType type) {
    return type == SampleType::kFloat ? 4 : static_cast<std::size_t>(type) + 1;
}

/// The byte that a silent stream is filled with.
constexpr uint8_t SilenceByte(SampleType type) {
    return type == SampleType::kUint8 ? 128 : 0;
}

/// Access to sample `index` of a stream. Integers are signed in their own width, so that an 8-bit
/// sample reads -128..127.
template <SampleType kSampleType>
struct Pcm {
    static constexpr SampleType kType = kSampleType;
    static constexpr bool kIsFloat = kType == SampleType::kFloat;
    static constexpr std::size_t kBytes = BytesPerSample(kType);
    static constexpr int kBits = 8 * kBytes;
    /// The magnitude of the most negative sample.
    static constexpr float kFullScale = kIsFloat ? 1.0f : static_cast<float>(1u << (kBits - 1));
    /// The range of an integer sample.
    static constexpr auto kMax = static_cast<int32_t>((1u << (kBits - 1)) - 1);
    static constexpr int32_t kMin = -kMax - 1;
    using Value = std::conditional_t<kIsFloat, float, int32_t>;

    static Value Load(const uint8_t* stream, std::size_t index) {
        const uint8_t* bytes = stream + index * kBytes;
        if constexpr (kBytes == 1) {
            return bytes[0] - 128;
        } else if constexpr (kBytes == 3) {
            return bytes[0] | bytes[1] << 8 | static_cast<int8_t>(bytes[2]) * 65536;
        } else {
            std::conditional_t<kBytes == 2, int16_t, Value> value;
            std::memcpy(&value, bytes, kBytes);
            return value;
        }
    }

    static void Store(uint8_t* stream, std::size_t index, Value value) {
        if constexpr (kBytes == 1) {
            stream[index] = static_cast<uint8_t>(value + 128);
        } else if constexpr (kBytes == 2) {
            const auto narrow = static_cast<int16_t>(value);
            std::memcpy(stream + index * kBytes, &narrow, kBytes);
        } else {
            std::memcpy(stream + index * kBytes, &value, kBytes);
        }
    }

    static float LoadAsFloat(const uint8_t* stream, std::size_t index) {
        if constexpr (kIsFloat) return Load(stream, index);
        return static_cast<float>(Load(stream, index)) * (1.0f / kFullScale);
    }
};

/// Calls `visitor(Pcm<type>{})`, so that a loop is compiled once for each sample type.
template <typename Visitor>
decltype(auto) VisitPcm(SampleType type, Visitor&& visitor) {
    switch (type) {
        case SampleType::kUint8: return visitor(Pcm<SampleType::kUint8>{});
        case SampleType::kInt16: return visitor(Pcm<SampleType::kInt16>{});
        case SampleType::kInt24: return visitor(Pcm<SampleType::kInt24>{});
        case SampleType::kInt32: return visitor(Pcm<SampleType::kInt32>{});
        default: return visitor(Pcm<SampleType::kFloat>{});
    }
}

/// Truncates toward zero into low..high. A NaN gives 0. `high` must be exact in `Real`, or be
/// the largest int32_t.
template <typename Real>
constexpr int32_t TruncateSaturating(Real value, int32_t low, int32_t high) {
    if (value >= static_cast<Real>(high)) return high;
    if (value <= static_cast<Real>(low)) return low;
    return value == value ? static_cast<int32_t>(value) : 0;
}

/// Converts out.size() samples to float, full scale being 1.
void DecodeSamples(SampleType type, ByteSpan in, std::span<float> out);

/// The exact inverse of DecodeSamples up to 24 bits. Integers are rounded and saturated, and a NaN
/// becomes silence; floats are copied as they are.
void EncodeSamples(SampleType type, std::span<const float> in, WritableByteSpan out);

/// Whether no float sample of the block is a NaN or an infinity. Bytes past the last whole sample
/// are not read.
bool AreAllFinite(ByteSpan floats);
/// Puts 0 in place of each NaN and infinity.
void ZeroNonFinite(WritableByteSpan floats);

/// Move `frames` frames between one buffer per channel and an interleaved block, unchanged.
void InterleavePlanes(std::span<const uint8_t* const> planes, std::size_t bytesPerSample,
                      std::size_t frames, uint8_t* interleaved);
void DeinterleavePlanes(const uint8_t* interleaved, std::size_t bytesPerSample, std::size_t frames,
                        std::span<uint8_t* const> planes);

}  // namespace sonavex
