#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/fft/beat_fft.h"
#include "effects/music/beat_detection_v2/beat_config.h"
#include "effects/music/beat_detection_v2/circular_buffer.h"
#include "effects/music/beat_detection_v2/core_beat.h"
#include "effects/music/beat_detection_v2/event_list.h"
#include "effects/music/beat_detection_v2/feature_dump.h"
#include "effects/music/beat_detection_v2/median_noise_estimator.h"

namespace sonavex::CoreBeat {

/// The beat engine. Frames of N samples, a hop of N / 4 apart, are analysed into six features,
/// one sliding window of W frames each; the frame in the middle of the windows is then judged
/// against their statistics.
///
/// Time base: once F frames are analysed, every ring (spectra, slices) holds frame F - L + k at
/// index k, and the windows hold the same frames at the same indices up to W - 1 (frame
/// F - 2 - m is the newest with features, since they need the next frame's noise estimate).
class CoreBeatImp final : public CoreBeatEngine {
public:
    CoreBeatImp();

    int32_t Init(int32_t sampleRate, int32_t bitsPerSample, int32_t channels) override;
    int32_t Process(const uint8_t* bytes, int32_t byteCount) override;
    int32_t GetResult(int64_t* positions, uint32_t* kinds, float* strengths, int32_t* count,
                      int32_t* remaining) override;
    int32_t Reset() override;
    int32_t EnableDebugDump(const char* prefix) override;

private:
    /// The sliding windows of the per-frame features.
    struct Features {
        SlidingWindow energy;       // E: low-band broadband energy
        SlidingWindow energyRise;   // D: E minus the previous frame's E
        SlidingWindow degree;       // G: low-band onset degree
        SlidingWindow noiseEnergy;  // Q: energy of the noise-like bins
        SlidingWindow risingShare;  // R: share of noise-like bins that rose
        SlidingWindow noise;        // Z: geometric noise level of the 16 bands
    };
    struct Thresholds {
        float degree, energy, energyRise, noise, noiseEnergy;
    };

    void ResetStream();
    void AppendMono(const uint8_t* bytes, std::size_t frames);
    void AnalyseFrames();
    void Flush();
    /// Analyses what the stream still holds, and as much silence after it as gives every frame of
    /// the stream its features. Returns the frames analysed.
    int32_t AnalyseTail();

    // One frame.
    void AnalyseFrame(const float* samples);
    void MeasureLowBand();
    void MeasureNoiseBand();

    // Judging the frame at window index k.
    void Decide(int32_t firstIndex, int32_t endIndex);
    Thresholds CurrentThresholds() const;
    void DumpDecision(int32_t k, const Thresholds& thresholds);
    bool IsLowOnset(int32_t k, const Thresholds& th) const;
    bool IsNoiseBurst(int32_t k, const Thresholds& th) const;
    float LowOnsetStrength(int32_t k) const;
    float NoiseBurstStrength(int32_t k) const;
    int64_t CandidateFrame(int32_t k) const;

    mutable std::recursive_mutex m_mutex;

    BeatConfig m_config{};
    int32_t m_bitsPerSample = 0;
    int32_t m_channels = 0;
    int32_t m_delay = 0;       // m
    int32_t m_ringLength = 0;  // L
    float m_minLowPeak = 0.0f;
    std::unique_ptr<IFFT> m_fft;

    int64_t m_framesAnalysed = 0;  // F
    bool m_firstDecision = true;
    bool m_ended = false;
    std::vector<float> m_input;  // mono samples not yet consumed by a frame

    CircularBuffer<std::vector<float>> m_spectra;      // N / 2 magnitudes a frame
    CircularBuffer<std::vector<float>> m_lowSlices;    // BL estimates a frame: bins b44 - 1 ..
    CircularBuffer<std::vector<float>> m_noiseSlices;  // BN estimates a frame: bins b500 - 2 ..
    MedianNoiseEstimator m_lowEstimator;
    MedianNoiseEstimator m_noiseEstimator;
    Features m_features;

    EventList m_events;
    FeatureDump m_dump;
};

}  // namespace sonavex::CoreBeat
