#include "framework/hosted/eq_echo/eq_echo.h"

#include <array>
#include <cmath>

#include "framework/buffer_sizes.h"
#include "framework/hosted/band_gains.h"
#include "framework/hosted/hosted_object.h"
#include "framework/sixteen_bit_bridge.h"

namespace sonavex {
namespace {

constexpr uint32_t kMemorySeconds = 10;
constexpr int32_t kMaxTaps = 100;
constexpr float kMaxDelaySeconds = 2.0f;
constexpr std::size_t kChunkFrames = 1024;
constexpr float kPcmScale = 32767.0f;

/// From five channels on, this one passes unchanged.
constexpr std::size_t kLfeChannel = 3;
constexpr std::size_t kFewestChannelsWithLfe = 5;

struct EchoPreset {
    float delaySeconds;
    float decay;
    std::array<float, effects_object::kBandCount> bandsDb;
};

/// From preset 1 on.
constexpr EchoPreset kPresets[] = {
    {0.1f, 0.4f, {-4.5f, -4.7f, -4.1f, -1.6f, -1.7f, 6.9f, -2.4f, -3.0f, -5.5f, -9.1f}},
    {0.25f, 0.64f, {-6.2f, -12.61f, 1.4f, 1.6f, 0.0f, -2.0f, -10.0f, 0.0f, 1.1f, -8.0f}},
    {0.385f, 0.64f, {-4.71f, 2.42f, -1.15f, 3.44f, -8.0f, 6.75f, -8.03f, -5.48f, 5.48f, -9.04f}},
    {1.8f, 0.6f, {-15.0f, -15.0f, -15.0f, -15.0f, -15.0f, 1.0f, 1.5f, 1.5f, 2.0f, 2.0f}},
    {0.4f, 0.5f, {-15.0f, -15.0f, -15.0f, -15.0f, -15.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},
};

}  // namespace

CEqEcho::CEqEcho(ComPtr<IEffectsObject> equaliser) : m_equaliser(std::move(equaliser)) {
    if (m_equaliser) SwitchToneOn(*m_equaliser);
}

bool CEqEcho::Initialize(const AudioFormat& format) {
    AudioFormat view = SixteenBitBridge::View(format);
    UpdateDerivedFields(view);
    m_rings.clear();
    if (Failed(m_equaliser->SetInputFormat(&view))) return false;

    m_format = format;
    m_pcmIn.resize(kChunkFrames * format.nChannels);
    m_pcmOut.resize(kChunkFrames * EqualisedChannels());
    // A chunk is written before its echoes are read, so the ring holds one more than the memory.
    const std::size_t ringFrames =
        std::size_t{format.nSamplesPerSec} * kMemorySeconds + kChunkFrames;
    for (std::size_t c = 0; c < format.nChannels; ++c) m_rings.emplace_back(ringFrames);
    m_equaliser->Flush();
    RebuildTaps();
    return true;
}

bool CEqEcho::GetBufferSizes(BufferInfo& info) const {
    AudioFormat pcm{};
    m_equaliser->GetOutputFormat(&pcm);
    if (pcm.nBlockAlign == 0 || Failed(QueryBufferSizes(*m_equaliser, info))) return false;
    SetBufferFrames(info, m_format, info.inBytes / pcm.nBlockAlign,
                    info.outBytes / pcm.nBlockAlign);
    return true;
}

bool CEqEcho::SetPreset(uint32_t number) {
    const bool taken = m_preset.Select(number, kPresets, [this](const EchoPreset& preset) {
        m_delaySeconds = preset.delaySeconds;
        m_decay = preset.decay;
        for (uint32_t band = 1; band <= preset.bandsDb.size(); ++band)
            SetBandGain(band, preset.bandsDb[band - 1], false);
    });
    if (taken) RebuildTaps();
    return taken;
}

bool CEqEcho::SetBandGain(uint32_t band, float gainDb, bool resetPreset) {
    if (Failed(SendBandGain(*m_equaliser, band, gainDb))) return false;
    if (resetPreset) m_preset.Forget();
    return true;
}

float CEqEcho::GetBandGain(uint32_t band) const {
    return QueryBandGain(*m_equaliser, band);
}

bool CEqEcho::SetDelay(float seconds) {
    if (!(seconds >= 0.0f && seconds <= kMaxDelaySeconds)) return false;
    m_delaySeconds = seconds;
    return SetPreset(0);
}

bool CEqEcho::SetDecay(float decay) {
    if (!(decay >= 0.0f && decay <= 1.0f)) return false;
    m_decay = decay;
    return SetPreset(0);
}

// In float throughout: in double, 10 / 0.4f falls just short of 25.
void CEqEcho::RebuildTaps() {
    const bool hasEchoes = m_delaySeconds > 0.0f;
    m_tapGains.resize(hasEchoes ? TruncateSaturating(kMemorySeconds / m_delaySeconds, 0, kMaxTaps)
                                : 0);
    m_spacingFrames =
        static_cast<std::size_t>(static_cast<float>(m_format.nSamplesPerSec) * m_delaySeconds);
    for (std::size_t k = 0; k < m_tapGains.size(); ++k)
        m_tapGains[k] = std::pow(m_decay, static_cast<float>(k + 1));
}

bool CEqEcho::Process(const float* const* in, float* const* out, std::size_t frames) {
    if (m_rings.empty()) return false;
    const bool hasLfe = m_rings.size() >= kFewestChannelsWithLfe;
    for (std::size_t done = 0; done < frames; done += kChunkFrames) {
        const std::size_t count = std::min(kChunkFrames, frames - done);
        if (!Equalise(in, done, count)) return false;
        for (std::size_t c = 0; c < m_rings.size(); ++c) {
            if (out[c] != in[c]) std::copy_n(in[c] + done, count, out[c] + done);
            if (!hasLfe || c != kLfeChannel) AddEchoes(c, {out[c] + done, count});
        }
    }
    return true;
}

bool CEqEcho::Equalise(const float* const* in, std::size_t first, std::size_t frames) {
    const std::size_t channels = m_format.nChannels;
    const std::span<int16_t> pcm = std::span(m_pcmIn).first(frames * channels);
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < frames; ++i) {
            pcm[i * channels + c] = static_cast<int16_t>(
                TruncateSaturating(in[c][first + i] * kPcmScale, INT16_MIN, INT16_MAX));
        }
    }
    return Succeeded(ProcessThrough(*m_equaliser, AsBytes(pcm), AsWritableBytes(m_pcmOut)).result);
}

void CEqEcho::AddEchoes(std::size_t channel, std::span<float> samples) {
    std::array<float, kChunkFrames> equalised;
    const std::size_t stride = EqualisedChannels();
    for (std::size_t i = 0; i < samples.size(); ++i)
        equalised[i] = static_cast<float>(m_pcmOut[i * stride + channel]) / kPcmScale;
    BlockDelay& ring = m_rings[channel];
    ring.Write(std::span(equalised).first(samples.size()));

    std::size_t back = samples.size();
    for (const float gain : m_tapGains) {
        back = std::min(back + m_spacingFrames, ring.Length());
        ring.AddTo(back, gain, samples);
    }
    numeric::Clamp(samples, -1.0f, 1.0f, samples);
}

void CEqEcho::Reset() {
    for (BlockDelay& ring : m_rings) ring.Clear();
    m_equaliser->Flush();
}

}  // namespace sonavex
