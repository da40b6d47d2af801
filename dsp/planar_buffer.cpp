/*
 * Splits interleaved blocks into one plane per channel and joins them again. CPlanarBuffer keeps
 * its planes in one allocation that only grows, and both deinterleaving calls reserve room before
 * writing. Raw 8-, 16- and 32-bit samples go through the plane functions of pcm, while 24-bit ones
 * are widened to four-byte cells here. MultiChannelBuffer lays its channels out by the current
 * frame count instead.
 */
#include "dsp/planar_buffer.h"

#include "dsp/pcm.h"

namespace sonavex {
namespace {

using Pcm24 = Pcm<SampleType::kInt24>;
using Cell = Pcm<SampleType::kInt32>;

// The flag only makes 32 bits count as float rather than integer; both take four bytes.
std::size_t RawSampleBytes(uint32_t bits) {
    return BytesPerSample(SampleTypeOf(bits, true));
}

}  // namespace

void CPlanarBuffer::Reserve(std::size_t frames) {
    // Testing the pointer as well makes a first call with 0 frames set the planes.
    if (frames <= m_capacity && m_cells) return;
    // The old cells go before the new are allocated, so both are never held at once. If the
    // allocation throws, the buffer is left consistently empty.
    m_cells.reset();
    m_planes = {};
    m_capacity = 0;
    m_cells = std::make_unique_for_overwrite<float[]>(kMaxChannels * frames);
    m_capacity = frames;
    for (std::size_t c = 0; c < kMaxChannels; ++c) {
        m_planes[c] = reinterpret_cast<uint8_t*>(m_cells.get() + c * frames);
    }
}

void CPlanarBuffer::DeinterleaveRaw(const uint8_t* src, std::size_t channels, uint32_t bits,
                                    std::size_t frames) {
    if (!src) return;
    Reserve(frames);
    if (bits != 24) {
        return DeinterleavePlanes(src, RawSampleBytes(bits), frames,
                                  std::span(m_planes).first(channels));
    }
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < frames; ++i) {
            // Multiplying by 256 moves the sample up one byte and keeps its sign: -1 is stored as
            // -256, which Interleave shifts back to -1.
            Cell::Store(m_planes[c], i, Pcm24::Load(src, i * channels + c) * 256);
        }
    }
}

void CPlanarBuffer::DeinterleaveToFloat(const uint8_t* src, std::size_t channels, uint32_t bits,
                                        std::size_t frames) {
    const SampleType type = SampleTypeOf(bits, true);
    // Float samples need no conversion, and DeinterleaveRaw also deals with the null block.
    if (!src || type == SampleType::kFloat) return DeinterleaveRaw(src, channels, bits, frames);
    Reserve(frames);
    for (std::size_t c = 0; c < channels; ++c) {
        VisitPcm(type, [=, plane = Plane(c)](auto pcm) {
            for (std::size_t i = 0; i < frames; ++i)
                plane[i] = pcm.LoadAsFloat(src, i * channels + c);
        });
    }
}

void CPlanarBuffer::Interleave(std::size_t channels, uint32_t bits, std::size_t frames,
                               uint8_t* dst) const {
    if (!dst) return;
    if (bits != 24) {
        return InterleavePlanes(std::span(m_planes).first(channels), RawSampleBytes(bits), frames,
                                dst);
    }
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < frames; ++i) {
            // The shift drops the lowest byte, so anything an effect left there is cut off, not
            // rounded.
            Pcm24::Store(dst, i * channels + c, Cell::Load(m_planes[c], i) >> 8);
        }
    }
}

void MultiChannelBuffer::Resize(std::size_t frames) {
    // assign may move the storage, so the channel pointers are rebuilt after it, and pointers
    // taken earlier become invalid. With 480 frames, channel 1 starts at sample 480.
    m_data.assign(m_channels.size() * frames, 0.0f);
    for (std::size_t c = 0; c < m_channels.size(); ++c) m_channels[c] = m_data.data() + c * frames;
    m_frames = frames;
}

}  // namespace sonavex
