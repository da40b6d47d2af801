/*
 * Converts sample blocks between byte streams and floats, finds and clears non-finite floats, and
 * regroups samples between planes and interleaved blocks. The conversions choose a codec once per
 * block through VisitPcm, so the inner loops hold no branch on the type. The plane functions need
 * only the sample's size and copy bytes without interpreting them. All access goes through byte
 * reads or memcpy, which is why unaligned streams work.
 */
#include "dsp/pcm.h"

#include <array>
#include <cmath>

#include "platform/numeric/simd.h"

namespace sonavex {
namespace {

/// Calls `visitor` with the sample size as a constant.
template <typename Visitor>
void VisitSampleSize(std::size_t bytesPerSample, Visitor visitor) {
    // Passing false makes four bytes come out as kInt32, which serves floats too, since only
    // kBytes is used. A constant size lets each small memcpy become a plain move.
    VisitPcm(SampleTypeOf(static_cast<uint32_t>(8 * bytesPerSample), false), [&](auto pcm) {
        visitor(std::integral_constant<std::size_t, decltype(pcm)::kBytes>{});
    });
}

}  // namespace

void DecodeSamples(SampleType type, ByteSpan in, std::span<float> out) {
    VisitPcm(type, [=](auto pcm) {
        // The output's length sets the count, so `in` must hold at least out.size() samples of
        // this type.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = pcm.LoadAsFloat(in.data(), i);
    });
}

void EncodeSamples(SampleType type, std::span<const float> in, WritableByteSpan out) {
    VisitPcm(type, [=]<typename Codec>(Codec) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            if constexpr (Codec::kIsFloat) {
                Codec::Store(out.data(), i, in[i]);
            } else {
                // Rounding comes before the clamp, because the conversion itself truncates. In 16
                // bits 1.0 scales to 32768 and is held at 32767, while -1.0 gives -32768 exactly.
                const float rounded = std::rint(in[i] * Codec::kFullScale);
                Codec::Store(out.data(), i, TruncateSaturating(rounded, Codec::kMin, Codec::kMax));
            }
        }
    });
}

SONAVEX_HOT_LOOP bool AreAllFinite(ByteSpan floats) {
    // Adding one to an exponent of all ones, and only to that, carries into the sign bit. Without
    // an early exit the loop vectorises, and lanes of their own let several vectors be in flight.
    constexpr uint32_t kExponent = 0x7F800000;
    // An infinity's exponent, 0x7F800000, becomes 0x80000000; the largest finite one, 0x7F000000,
    // only reaches 0x7F800000.
    constexpr uint32_t kExponentStep = 0x00800000;
    const auto carry = [&](std::size_t i) {
        uint32_t bits = 0;
        std::memcpy(&bits, floats.data() + i * sizeof(float), sizeof(float));
        // The mask also drops the sample's own sign, which would otherwise make every negative
        // number look like a carry.
        return (bits & kExponent) + kExponentStep;
    };
    std::array<uint32_t, 32> lanes{};
    const std::size_t count = floats.size() / sizeof(float);
    std::size_t i = 0;
    // Whole groups of 32 go to the lanes and the rest to the loop below: of 70 floats, 64 and 6.
    // OR keeps any carry once seen, so the order of merging does not matter.
    for (; i + lanes.size() <= count; i += lanes.size()) {
        for (std::size_t k = 0; k < lanes.size(); ++k) lanes[k] |= carry(i + k);
    }
    uint32_t carries = 0;
    for (; i < count; ++i) carries |= carry(i);
    for (const uint32_t lane : lanes) carries |= lane;
    return (carries & 0x80000000) == 0;
}

void ZeroNonFinite(WritableByteSpan floats) {
    using Float = Pcm<SampleType::kFloat>;
    for (std::size_t i = 0, count = floats.size() / sizeof(float); i < count; ++i) {
        // Only the offending samples are written; finite ones keep their exact bits.
        if (!std::isfinite(Float::Load(floats.data(), i))) Float::Store(floats.data(), i, 0.0f);
    }
}

// The planes must not overlap the interleaved block. Each plane needs frames * bytesPerSample
// bytes, and the block that many times the number of planes.
void InterleavePlanes(std::span<const uint8_t* const> planes, std::size_t bytesPerSample,
                      std::size_t frames, uint8_t* interleaved) {
    VisitSampleSize(bytesPerSample, [=](auto size) {
        if (planes.size() == 2) {  // a constant stride lets stereo vectorise
            const uint8_t* left = planes[0];
            const uint8_t* right = planes[1];
            uint8_t* out = interleaved;
            for (std::size_t i = 0, count = frames; i < count; ++i) {
                std::memcpy(out + 2 * i * size, left + i * size, size);
                std::memcpy(out + (2 * i + 1) * size, right + i * size, size);
            }
            return;
        }
        for (std::size_t c = 0; c < planes.size(); ++c) {
            const uint8_t* plane = planes[c];
            for (std::size_t i = 0; i < frames; ++i) {
                // Sample c of frame i is at index i * planes + c. In 16-bit stereo, the right
                // sample of frame 3 starts at byte (2 * 3 + 1) * 2 = 14.
                std::memcpy(interleaved + (i * planes.size() + c) * size, plane + i * size, size);
            }
        }
    });
}

// Uses the same index formula as InterleavePlanes with source and destination exchanged, so the
// two must change together.
void DeinterleavePlanes(const uint8_t* interleaved, std::size_t bytesPerSample, std::size_t frames,
                        std::span<uint8_t* const> planes) {
    VisitSampleSize(bytesPerSample, [=](auto size) {
        if (planes.size() == 2) {
            uint8_t* left = planes[0];
            uint8_t* right = planes[1];
            const uint8_t* in = interleaved;
            for (std::size_t i = 0, count = frames; i < count; ++i) {
                std::memcpy(left + i * size, in + 2 * i * size, size);
                std::memcpy(right + i * size, in + (2 * i + 1) * size, size);
            }
            return;
        }
        for (std::size_t c = 0; c < planes.size(); ++c) {
            uint8_t* plane = planes[c];
            for (std::size_t i = 0; i < frames; ++i) {
                std::memcpy(plane + i * size, interleaved + (i * planes.size() + c) * size, size);
            }
        }
    });
}

}  // namespace sonavex
