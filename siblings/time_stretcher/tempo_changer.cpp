#include "siblings/time_stretcher/tempo_changer.h"

#include <algorithm>
#include <cmath>

#include "siblings/common/stream.h"

namespace sonavex::companion {
namespace {

constexpr std::size_t kChunkFrames = 2048;
/// More than the stretcher reads ahead of what it has finished, at any speed.
constexpr double kMirroredSeconds = 0.2;
/// SoundTouch refuses more. The rate only sets the lengths of its splices.
constexpr uint32_t kHighestProcessorRate = 192000;

}  // namespace

TempoChanger::TempoChanger(const AudioFormat& format)
    : m_type(SampleTypeOf(format)),
      m_channels(format.nChannels),
      m_frameBytes(format.nBlockAlign),
      m_work(kChunkFrames * m_channels),
      m_recent(m_channels, static_cast<std::size_t>(format.nSamplesPerSec * kMirroredSeconds)) {
    m_processor.setChannels(format.nChannels);
    m_processor.setSampleRate(std::min(format.nSamplesPerSec, kHighestProcessorRate));
}

void TempoChanger::SetSpeed(double speed, bool keepPitch) {
    m_speed = speed;
    m_processor.setTempo(keepPitch ? speed : 1.0);
    m_processor.setRate(keepPitch ? 1.0 : speed);
    // Without a change of rate the anti-alias filter would only cost time. Switching it drops
    // samples, even when it stays as it was.
    const int antiAlias = keepPitch ? 0 : 1;
    if (m_processor.getSetting(SETTING_USE_AA_FILTER) != antiAlias)
        m_processor.setSetting(SETTING_USE_AA_FILTER, antiAlias);
}

void TempoChanger::Put(ByteSpan in) {
    while (const std::size_t frames = std::min(kChunkFrames, in.size() / m_frameBytes)) {
        DecodeFinite(m_type, in, std::span(m_work).first(frames * m_channels));
        m_processor.putSamples(m_work.data(), static_cast<unsigned>(frames));
        m_recent.Push(std::span(m_work).first(frames * m_channels));
        m_dueFrames += static_cast<double>(frames) / m_speed;
        Collect(UINT64_MAX);
        in = in.subspan(frames * m_frameBytes);
    }
}

// The stretcher splices from a window that reaches past what it has finished. Silence there would
// leave holes in the last splices at slow speeds, so the stream's own last frames follow it,
// mirrored, and what they give beyond the stream's length is dropped. SoundTouch's own flush also
// gives up after a fixed amount of silence, too little at high rates.
void TempoChanger::EndStream() {
    const auto total = static_cast<uint64_t>(std::llround(m_dueFrames));
    for (std::size_t done = 0; m_collectedFrames < total;) {
        const std::size_t frames = m_recent.CopyMirrored(done, m_work);
        if (frames == 0) break;
        m_processor.putSamples(m_work.data(), static_cast<unsigned>(frames));
        Collect(total - m_collectedFrames);
        done += frames;
    }
    while (m_collectedFrames < total) {
        std::ranges::fill(m_work, 0.0f);
        m_processor.putSamples(m_work.data(), kChunkFrames);
        Collect(total - m_collectedFrames);
    }
    Restart();
}

void TempoChanger::Collect(uint64_t mostFrames) {
    while (mostFrames > 0 && !m_processor.isEmpty()) {
        const std::size_t frames = m_processor.receiveSamples(
            m_work.data(), static_cast<unsigned>(std::min<uint64_t>(kChunkFrames, mostFrames)));
        EncodeSamples(m_type, std::span(m_work).first(frames * m_channels),
                      m_output.Extend(frames * m_frameBytes));
        m_collectedFrames += frames;
        mostFrames -= frames;
    }
}

std::size_t TempoChanger::Take(WritableByteSpan out) {
    return m_output.Pop(out.first(out.size() - out.size() % m_frameBytes));
}

void TempoChanger::Reset() {
    Restart();
    m_output.Clear();
}

void TempoChanger::Restart() {
    m_processor.clear();
    m_dueFrames = 0.0;
    m_collectedFrames = 0;
    m_recent.Clear();
}

}  // namespace sonavex::companion
