/*
 * Interleaves planar audio chunk by chunk, feeds it to a momentary loudness meter and stores a
 * reading at fixed frame counts.
 */
#include "siblings/leveler/loudness_track.h"

#include <algorithm>
#include <array>

#include "siblings/common/stream.h"

namespace sonavex::companion {
namespace {

constexpr std::size_t kChunkFrames = 512;

}  // namespace

LoudnessTrack::LoudnessTrack(std::size_t channels, uint32_t rate)
    : m_channels(channels),
      m_stepFrames(PreferredFrames(rate)),
      m_framesToNextReading(m_stepFrames * 2 * kCentreSteps),
      m_meter(LoudnessMeter::Reading::kMomentary, channels, rate),
      m_interleaved(kChunkFrames * channels) {}

void LoudnessTrack::Add(const float* const* planes, std::size_t frames) {
    for (std::size_t done = 0; done < frames;) {
        // Stopping at the next reading keeps the readings on the same frames however the caller
        // divides the recording.
        const std::size_t count = std::min({kChunkFrames, frames - done, m_framesToNextReading});
        std::array<const uint8_t*, kMaxChannels> sources{};
        for (std::size_t c = 0; c < m_channels; ++c)
            sources[c] = reinterpret_cast<const uint8_t*>(planes[c] + done);
        const std::span<float> samples = std::span(m_interleaved).first(count * m_channels);
        InterleavePlanes(std::span(sources).first(m_channels), sizeof(float), count,
                         AsWritableBytes(samples).data());
        // Decodes in place: source and destination are the same buffer.
        DecodeFinite(SampleType::kFloat, AsBytes(samples), samples);
        m_meter.Add(samples);

        done += count;
        m_framesToNextReading -= count;
        if (m_framesToNextReading == 0) {
            m_framesToNextReading = m_stepFrames;
            m_readings.push_back(m_meter.Loudness());
        }
    }
}

}  // namespace sonavex::companion
