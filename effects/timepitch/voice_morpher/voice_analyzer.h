#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "effects/timepitch/voice_morpher/harmonic_finder.h"
#include "effects/timepitch/voice_morpher/pitch_tracker.h"
#include "effects/timepitch/voice_morpher/yin_estimator.h"
#include "effects/timepitch/voice_morpher/zero_phase_spectrum.h"

namespace sonavex::voice {

struct VoiceFrame {
    float pitchHz = 0.0f;  ///< 0 for an unvoiced frame, which has no harmonics.
    std::span<const Harmonic> harmonics;
};

/// Measures the pitch and the harmonics of one channel, once per hop.
class CVoiceAnalyzer {
public:
    CVoiceAnalyzer(uint32_t sampleRate, std::size_t maxHarmonics);

    void SetMaxPitch(float frequencyHz) { m_estimator.SetMaxPitch(frequencyHz); }
    void SetMinPitch(float frequencyHz) { m_estimator.SetMinPitch(frequencyHz); }

    std::size_t GetHop() const { return m_hop; }
    /// From the start of a frame to the moment that it describes.
    std::size_t GetCentreOffset() const;
    /// The length of a frame.
    std::size_t GetLookAhead() const;
    static constexpr std::size_t GetHistoryLength() { return PitchTracker::kHistoryLength; }

    /// Takes the next frame, a hop after the last, and describes the one GetHistoryLength() - 1
    /// hops before it; nothing while there is none. The answer is valid until the next call.
    std::optional<VoiceFrame> AnalyzeFrame(std::span<const float> samples);
    void Reset();

private:
    struct Spectrum {
        numeric::AlignedVector<float> bins;
        numeric::AlignedVector<float> levelsDb;
    };

    float ChoosePitch(std::span<const PitchCandidate> candidates,
                      std::span<const float> levelsDb) const;

    std::size_t m_hop;
    std::size_t m_transformSize;
    float m_binHz;
    ZeroPhaseSpectrum m_transform;
    YinEstimator m_estimator;
    PitchTracker m_tracker;
    HarmonicFinder m_finder;
    /// A ring that delays the spectra as much as the tracker delays the pitch.
    std::array<Spectrum, PitchTracker::kHistoryLength> m_spectra;
    uint64_t m_frames = 0;
};

}  // namespace sonavex::voice
