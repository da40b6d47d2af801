/*
 * Runs interleaved PCM through the equaliser, the reverb, the voice remover and the mixer, in
 * chunks of at most 256 frames. Each chunk is decoded, split into planes, changed in place and
 * interleaved again. The chunk's channel count tells the last step how many planes the mixer left.
 * When no stage is active, the bytes are copied without any conversion.
 */
#include "siblings/effects_object/effect_chain.h"

#include <algorithm>
#include <cstring>

#include "siblings/common/stream.h"

namespace sonavex::companion {

EffectChain::EffectChain(const AudioFormat& format)
    : m_type(SampleTypeOf(format)),
      m_channels(format.nChannels),
      m_equaliser(format.nSamplesPerSec),
      m_reverb(format.nSamplesPerSec, m_channels),
      m_voiceRemover(format.nSamplesPerSec, m_channels),
      m_mixer(format.nSamplesPerSec, m_channels) {}

void EffectChain::Tune(const Settings& settings) {
    m_equaliser.SetGains(settings.BandGains());
    m_reverb.SetRoom(settings.RoomSettings());
    m_voiceRemover.Switch(settings.RemovesVoice());
    m_mixer.SetMix(settings.MixFor(m_channels));
}

// A block of 600 frames runs as 256, 256 and 88. The output advances by what was stored, because
// its frames can be larger than those of the input.
void EffectChain::Process(const uint8_t* in, uint8_t* out, std::size_t frames) {
    if (IsNeutral()) return Copy(in, out, frames);
    const std::size_t frameBytes = m_channels * BytesPerSample(m_type);
    for (std::size_t done = 0; done < frames; done += Chunk::kMaxFrames) {
        const std::size_t count = std::min(Chunk::kMaxFrames, frames - done);
        Load({in + done * frameBytes, count * frameBytes}, count);
        RunStages();
        out += Store(out);
    }
}

// The mixer comes last, as the reverb and the voice remover are set up for the input's channels. A
// skipped stage hears nothing, so its history is stale when it is switched on again.
void EffectChain::RunStages() {
    if (m_equaliser.IsActive()) m_equaliser.Process(m_chunk);
    if (m_reverb.IsActive()) m_reverb.Process(m_chunk);
    if (m_voiceRemover.IsActive()) m_voiceRemover.Process(m_chunk);
    if (m_mixer.IsActive()) m_mixer.Process(m_chunk);
}

void EffectChain::Reset() {
    m_equaliser.Reset();
    m_reverb.Reset();
    m_voiceRemover.Reset();
    m_mixer.Reset();
}

bool EffectChain::IsNeutral() const {
    return !m_equaliser.IsActive() && !m_reverb.IsActive() && !m_voiceRemover.IsActive() &&
           !m_mixer.IsActive();
}

void EffectChain::Copy(const uint8_t* in, uint8_t* out, std::size_t frames) const {
    // Passing the same plane twice doubles mono, as Store does, so the frame size does not depend
    // on whether a stage is active.
    if (m_channels == 1) {
        InterleavePlanes(std::array{in, in}, BytesPerSample(m_type), frames, out);
    } else {
        // The two buffers may be the same, which memcpy would not allow.
        std::memmove(out, in, frames * m_channels * BytesPerSample(m_type));
    }
}

void EffectChain::Load(ByteSpan in, std::size_t frames) {
    m_chunk.channels = m_channels;
    m_chunk.frames = frames;
    const std::span<float> samples = std::span(m_interleaved).first(frames * m_channels);
    DecodeFinite(m_type, in, samples);
    const std::array planes = PlaneBytes();
    DeinterleavePlanes(AsBytes(samples).data(), sizeof(float), frames,
                       std::span(planes).first(m_channels));
}

std::size_t EffectChain::Store(uint8_t* out) {
    std::array planes = PlaneBytes();
    // Sharing the pointer makes the second channel without copying samples.
    if (m_chunk.channels == 1) planes[1] = planes[0];
    const std::size_t channels = std::max<std::size_t>(m_chunk.channels, 2);
    const std::span<float> samples = std::span(m_interleaved).first(m_chunk.frames * channels);
    const std::size_t bytes = samples.size() * BytesPerSample(m_type);
    const bool isFloat = m_type == SampleType::kFloat;
    // Float output needs no encoding and is interleaved straight into place. Other types pass
    // through m_interleaved, whose decoded input already lies in the planes.
    InterleavePlanes({planes.data(), channels}, sizeof(float), m_chunk.frames,
                     isFloat ? out : AsWritableBytes(samples).data());
    if (!isFloat) EncodeSamples(m_type, samples, {out, bytes});
    return bytes;
}

// Covers every plane, not just those of the input, since the mixer may have filled more.
std::array<uint8_t*, kMaxChannels> EffectChain::PlaneBytes() {
    std::array<uint8_t*, kMaxChannels> planes{};
    for (std::size_t c = 0; c < kMaxChannels; ++c)
        planes[c] = AsWritableBytes(m_chunk.planes[c]).data();
    return planes;
}

}  // namespace sonavex::companion
