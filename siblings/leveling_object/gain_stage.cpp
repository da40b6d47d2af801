/*
 * Applies a gliding gain and then a peak limiter to interleaved PCM, chunk by chunk through a
 * float buffer. Configure must succeed before Apply does anything; SetGain may come before or
 * after it.
 */
#include "siblings/leveling_object/gain_stage.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/decibels.h"
#include "siblings/common/stream.h"

namespace sonavex::companion {
namespace {

constexpr uint32_t kGlideMs = 5;
constexpr float kMaxGainDb = 200.0f;  // keeps every product finite

}  // namespace

HRESULT GainStage::Configure(uint32_t channelMask, uint32_t sampleRate, uint32_t bits) {
    // Cleared first, so that a refused format leaves Apply doing nothing.
    m_channels = 0;
    const auto channels = static_cast<std::size_t>(std::popcount(channelMask));
    if (!IsSupported(channels, sampleRate) || !IsKnownWidth(bits)) return E_INVALIDARG;
    m_type = SampleTypeOf(bits, true);
    m_channels = channels;
    m_glideFrames = sampleRate * kGlideMs / 1000;
    m_hasGain = false;
    // Ends a running glide but keeps its target, so a gain set earlier outlasts a change of
    // format.
    m_glide.MoveTo(m_glide.Target(), 0);
    m_limiter = PeakLimiter(sampleRate);
    return S_OK;
}

void GainStage::SetGain(uint32_t /*channelMask*/, float gainDb) {
    if (std::isnan(gainDb)) return;
    const float gain = DbToGain(std::min(gainDb, kMaxGainDb));
    // The first gain after Configure holds at once; later ones glide over 5 ms, 240 frames at
    // 48000 Hz. Repeating the target does not restart the glide.
    if (gain != m_glide.Target()) m_glide.MoveTo(gain, m_hasGain ? m_glideFrames : 0);
    m_hasGain = true;
}

void GainStage::Apply(const uint8_t* in, uint8_t* out, uint32_t frames) {
    if (m_channels == 0 || !in || !out) return;
    const std::size_t frameBytes = m_channels * BytesPerSample(m_type);
    for (std::size_t done = 0; done < frames; done += kChunkFrames) {
        const std::size_t count = std::min(kChunkFrames, frames - done);
        const std::span<float> samples = std::span(m_work).first(count * m_channels);
        // Each chunk is decoded before its output is written, so `in` and `out` may be the same
        // buffer.
        DecodeFinite(m_type, {in + done * frameBytes, count * frameBytes}, samples);
        m_glide.Apply(samples, m_channels);
        m_limiter.Apply(samples, m_channels);
        EncodeSamples(m_type, samples, {out + done * frameBytes, count * frameBytes});
    }
}

void GainStage::End() {
    m_channels = 0;
    m_hasGain = false;
    // Unlike Configure, this also forgets the gain and returns to 1.
    m_glide = {};
}

}  // namespace sonavex::companion
