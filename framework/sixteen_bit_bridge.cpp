/*
 * Lets an engine that takes 16-bit samples serve a float stream. Each block is narrowed into a
 * scratch buffer, processed there, and widened into the caller's output, with byte counts
 * converted between two and four bytes a sample.
 */
#include "framework/sixteen_bit_bridge.h"

#include <algorithm>

#include "dsp/scratch.h"
#include "platform/numeric/simd.h"

namespace sonavex {
namespace {

using FloatPcm = Pcm<SampleType::kFloat>;

/// Scales by 32767, whereas the way back divides by 32768.
SONAVEX_HOT_LOOP void Narrow(const uint8_t* in, std::span<int16_t> out) {
    // -1 and below give -32768, 1 and above give 32767, and 0.5 gives 16383 because the cast
    // truncates. A NaN differs from itself and becomes 0 before the cast, which has no defined
    // result for it.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float sample = FloatPcm::Load(in, i);
        const float scaled = sample <= -1.0f ? -32768.0f : std::min(sample, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(sample == sample ? scaled : 0.0f);
    }
}

SONAVEX_HOT_LOOP void Widen(std::span<const int16_t> in, uint8_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i)
        FloatPcm::Store(out, i, static_cast<float>(in[i]) * (1.0f / 32768));
}

}  // namespace

AudioFormat SixteenBitBridge::View(AudioFormat format) {
    format.wFormatTag = kFormatTagPcm;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<uint16_t>(2 * format.nChannels);
    return format;
}

void SixteenBitBridge::WidenSizes(BufferInfo& info) {
    // Halving the cap and clearing the low bit keep the doubled size within INT32_MAX and a
    // multiple of 4: 5 bytes become 4, then 8.
    for (uint32_t* bytes : {&info.inBytes, &info.outBytes}) {
        *bytes = (std::min<uint32_t>(*bytes, INT32_MAX / 2) & ~1u) * 2;
    }
}

BlockResult SixteenBitBridge::Process(EffectEngine& engine, ByteSpan in, WritableByteSpan out) {
    const std::span<int16_t> input = Scratch(m_input, in.size() / sizeof(float));
    const std::span<int16_t> output = Scratch(m_output, out.size() / sizeof(float));
    Narrow(in.data(), input);
    BlockResult block = engine.Process(AsBytes(input), AsWritableBytes(output));
    // The engine counts 16-bit bytes: 2048 of them are 1024 samples, reported as 4096 float bytes.
    // The other fields of the result pass through unchanged.
    const std::size_t produced = block.bytes / sizeof(int16_t);
    Widen(output.first(produced), out.data());
    block.bytes = produced * sizeof(float);
    return block;
}

}  // namespace sonavex
