/*
 * Mixes interleaved PCM down to mono, passes it to the onset detector and, on request, turns the
 * collected onsets into a metre. Init must succeed before Feed has an effect. Feed only appends to
 * m_onsets; Analyze runs them through tempo induction and beat tracking and replaces m_metre,
 * which the blob methods write out or replace in turn. Analyze leaves the onsets in place, so
 * feeding can go on and a later call covers the longer song.
 */
#include "effects/music/beat_detection/beat_engine_v1.h"

#include <algorithm>

#include "dsp/pcm.h"
#include "effects/music/beat_detection/beat_blob.h"
#include "effects/music/beat_detection/beat_tracker.h"
#include "effects/music/beat_detection/tempo_induction.h"

namespace sonavex::beats {
namespace {

/// 512 samples at 44100 Hz.
constexpr float kFrameStepMs = 11.609977f;
constexpr std::size_t kMixChunkFrames = 4096;

/// Rounded in single precision; the frame times follow from it.
std::size_t HopFrames(uint32_t sampleRate) {
    // 44100 Hz gives 512 samples; 48000 Hz gives 557.28, rounded to 557.
    const float hop = static_cast<float>(sampleRate) * kFrameStepMs / 1000.0f;
    return static_cast<std::size_t>(hop + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
}

/// The channel average, unscaled: integers keep their own range, and 8-bit is centred.
template <typename Pcm>
void MixToMono(const uint8_t* bytes, std::size_t channels, std::span<float> mono) {
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            sum += static_cast<float>(Pcm::Load(bytes, frame * channels + c));
        mono[frame] = sum / static_cast<float>(channels);
    }
}

}  // namespace

bool CBeatEngineV1::Init(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample) {
    const bool knownWidth = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24;
    if (sampleRate == 0 || channels == 0 || !knownWidth) return false;
    const std::size_t hopFrames = HopFrames(sampleRate);
    // 192000 Hz is refused here, as its hop would be 2229 samples. The checks come before the
    // first member is written, so a refusal keeps the earlier format usable.
    if (hopFrames < 1 || hopFrames > OnsetDetector::kFrameLength) return false;

    m_channels = channels;
    m_bitsPerSample = bitsPerSample;
    m_detector.Start(sampleRate, hopFrames);
    m_mono.resize(kMixChunkFrames);
    Clear();
    return true;
}

void CBeatEngineV1::Clear() {
    m_detector.Restart();
    m_onsets.clear();
    m_metre = {};
}

void CBeatEngineV1::Feed(const uint8_t* bytes, std::size_t byteCount) {
    // Zero channels mark an engine without a format, and would make the division below divide by
    // zero.
    if (!bytes || m_channels == 0) return;
    const SampleType type = SampleTypeOf(m_bitsPerSample, false);
    const std::size_t frameBytes = BytesPerSample(type) * m_channels;
    // With 16-bit stereo, 10 bytes are two frames of 4 bytes; the last 2 bytes are not kept for
    // the next call.
    for (std::size_t frames = byteCount / frameBytes; frames > 0;) {
        const std::size_t chunk = std::min(frames, kMixChunkFrames);
        const std::span<float> mono = std::span(m_mono).first(chunk);
        VisitPcm(type, [&](auto pcm) { MixToMono<decltype(pcm)>(bytes, m_channels, mono); });
        m_detector.Push(mono, m_onsets);
        bytes += chunk * frameBytes;
        frames -= chunk;
    }
}

void CBeatEngineV1::Analyze(int64_t windowMs) {
    m_metre = {};
    const std::vector<IntervalCluster> clusters = InduceTempo(m_onsets);
    const std::vector<BeatAgent> agents = BeatTracker(windowMs).Track(m_onsets, clusters);
    // The metre was emptied above, so a song without agents ends with period 0 and no levels.
    if (agents.empty()) return;

    const int64_t bestMs = agents.front().IntervalMs();
    // Rounded up: a window of 5000 ms and a beat of 600 ms give 9 levels.
    const auto levelCount = std::max<int64_t>(1, (windowMs + bestMs - 1) / bestMs);
    m_metre = Metre::FromAgent(agents.front(), m_onsets, static_cast<std::size_t>(levelCount));
}

std::size_t CBeatEngineV1::BlobBytes() const {
    return WriteBlob(m_metre, nullptr);
}

void CBeatEngineV1::ExportBeats(uint8_t* blob) const {
    if (blob) WriteBlob(m_metre, blob);
}

bool CBeatEngineV1::ImportBeats(const uint8_t* blob, std::size_t bytes) {
    // Read into a separate metre, so that a refused blob leaves the current one whole.
    std::optional<Metre> imported = ReadBlob(blob, bytes);
    if (!imported) return false;
    m_metre = std::move(*imported);
    return true;
}

}  // namespace sonavex::beats
