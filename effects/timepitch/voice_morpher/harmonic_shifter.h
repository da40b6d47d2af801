#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/timepitch/voice_morpher/harmonic_finder.h"
#include "effects/timepitch/voice_morpher/polyline.h"

namespace sonavex::voice {

/// Moves the harmonics of successive frames to a new pitch and a warped spectral envelope, and
/// keeps their loudness and the shape of their waveform.
class HarmonicShifter {
public:
    HarmonicShifter(uint32_t sampleRate, std::size_t hop, std::size_t maxHarmonics,
                    float startPhase);

    /// Harmonics that land above half the sample rate are dropped. The answer is valid until the
    /// next call.
    std::span<const Harmonic> Shift(std::span<const Harmonic> harmonics, float pitchRatio,
                                    std::span<const Knot> warp);
    void Reset();

private:
    /// Summed amplitudes of the harmonics of one frame.
    struct Loudness {
        float input;
        float output;
    };

    void TraceEnvelope(std::span<const Harmonic> harmonics);
    void ReadLevels(std::span<const Knot> warp);
    void MatchLoudness(std::span<const Harmonic> harmonics);
    void AdvancePhases();
    bool IsInBand(float frequencyHz) const {
        return frequencyHz > 0.0f && frequencyHz < m_sampleRate / 2.0f;
    }

    float m_sampleRate;
    float m_hopSeconds;
    std::size_t m_maxHarmonics;
    float m_startPhase;

    std::vector<Knot> m_envelope;  ///< Level in dB over Hz.
    std::vector<Harmonic> m_shifted;
    std::vector<float> m_warpedHz;  ///< Where each of those reads the envelope.

    std::vector<Loudness> m_loudness;  ///< The recent frames, oldest first.
    float m_fundamentalPhase;
    float m_lastFundamentalHz = 0.0f;
};

}  // namespace sonavex::voice
