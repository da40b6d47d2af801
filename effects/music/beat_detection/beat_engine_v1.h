#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/music/beat_detection/metre.h"
#include "effects/music/beat_detection/onset_detector.h"

namespace sonavex::beats {

/// Finds the beats of a song in two stages: Feed collects onsets while the song streams, and
/// Analyze induces the tempo, tracks the beats and builds the metrical levels. The result can be
/// stored as a blob and imported again.
class CBeatEngineV1 {
public:
    /// False, with nothing changed, for a zero rate or channel count, a width other than 8, 16 or
    /// 24 bits, or a rate whose hop of about 11.6 ms is not 1 to 2048 samples. Otherwise it clears
    /// and is set for the format.
    bool Init(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample);
    /// Forgets the onsets and the analysis.
    void Clear();

    /// Interleaved integer samples of the format given to Init; a partial frame at the end is
    /// dropped. Before a successful Init it does nothing.
    void Feed(const uint8_t* bytes, std::size_t byteCount);
    /// Analyses all onsets fed since the last clear, from scratch.
    void Analyze(int64_t windowMs);

    /// The size of the blob that ExportBeats writes now: 16 bytes without levels.
    std::size_t BlobBytes() const;
    /// Writes the blob of BlobBytes() bytes.
    void ExportBeats(uint8_t* blob) const;
    /// False, with nothing changed, for a blob that does not hold together.
    bool ImportBeats(const uint8_t* blob, std::size_t bytes);

    int64_t PeriodMs() const { return m_metre.periodMs; }
    const Metre& Result() const { return m_metre; }
    const std::vector<Onset>& Onsets() const { return m_onsets; }

private:
    OnsetDetector m_detector;
    uint32_t m_channels = 0;
    uint32_t m_bitsPerSample = 0;
    std::vector<float> m_mono;
    std::vector<Onset> m_onsets;
    Metre m_metre;
};

}  // namespace sonavex::beats
