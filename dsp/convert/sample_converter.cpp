/*
 * Converts interleaved samples one by one between PCM types, chosen at run time by two nested
 * VisitPcm calls that pick a ConvertSamples instance. Convert depends only on the formats set
 * beforehand.
 */
#include "dsp/convert/sample_converter.h"

#include <algorithm>
#include <limits>

namespace sonavex {
namespace {

constexpr bool IsKnownWidth(uint32_t bits) {
    return bits >= 8 && bits <= 32 && bits % 8 == 0;
}

template <typename To>
int32_t FloatToInteger(float value) {
    if constexpr (To::kBits == 32) {
        using Limits = std::numeric_limits<int32_t>;
        // A float cannot hold 2147483647 exactly, so 32 bits scale by the full range and saturate
        // instead of using the scale below.
        return TruncateSaturating(value * To::kFullScale, Limits::min(), Limits::max());
    } else {
        // Tested before clamping, because casting a NaN to an integer is undefined.
        const bool isNumber = value == value;
        const float clamped = std::min(std::max(isNumber ? value : 0.0f, -1.0f), 1.0f);
        if constexpr (To::kBits == 8) {
            // Maps -1.0 to -128, 0.0 to -1 and 1.0 to 126.
            return isNumber ? static_cast<int32_t>((clamped + 1.0f) * 127.0f) - 128 : 0;
        }
        return static_cast<int32_t>(clamped * (To::kFullScale - 1.0f));
    }
}

template <typename From, typename To>
void ConvertSamples(const uint8_t* src, std::size_t count, uint8_t* dst) {
    // Going upwards permits src == dst when samples do not grow: no write reaches an unread
    // sample.
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (To::kIsFloat) {
            To::Store(dst, i, From::LoadAsFloat(src, i));
        } else if constexpr (From::kIsFloat) {
            To::Store(dst, i, FloatToInteger<To>(From::Load(src, i)));
        } else {
            // Aligns the sample to the top of 32 bits, then shifts down with its sign: 24-bit
            // 0x123456 becomes 0x1234 in 16 bits.
            To::Store(dst, i, From::Load(src, i) << (32 - From::kBits) >> (32 - To::kBits));
        }
    }
}

}  // namespace

void CSampleConverter::SetInput(uint32_t rate, uint32_t bits, uint32_t channels, bool isFloat) {
    m_sampleRate = rate;
    m_inputBits = bits;
    m_channels = channels;
    m_inputIsFloat = isFloat;
}

void CSampleConverter::SetOutputBits(uint32_t bits, bool isFloat) {
    if (bits < 8 || bits > 32) return;
    m_outputBits = bits;
    m_outputIsFloat = isFloat;
}

std::size_t CSampleConverter::Convert(ByteSpan src, uint8_t* dst) const {
    if (!IsKnownWidth(m_inputBits) || m_channels == 0) return 0;
    const SampleType from = SampleTypeOf(m_inputBits, m_inputIsFloat);
    const SampleType to = SampleTypeOf(m_outputBits, m_outputIsFloat);
    if (!IsKnownWidth(m_outputBits) || from == to) return src.size();

    const std::size_t inBytes = BytesPerSample(from);
    const std::size_t outBytes = BytesPerSample(to);
    const std::size_t samples = src.size() / inBytes;
    const bool convertsPartialFrame = inBytes == 4 && outBytes == 3;
    const std::size_t count = convertsPartialFrame ? samples : samples - samples % m_channels;
    VisitPcm(from, [&]<typename From>(From) {
        VisitPcm(to, [&]<typename To>(To) { ConvertSamples<From, To>(src.data(), count, dst); });
    });
    // May exceed what was written: three 16-bit stereo samples widened to 32 bits write 8 bytes
    // but return 12.
    return outBytes == 3 ? samples * 3 : src.size() * outBytes / inBytes;
}

}  // namespace sonavex
