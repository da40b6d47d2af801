#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/timepitch/voice_morpher/harmonic_shifter.h"
#include "effects/timepitch/voice_morpher/residual_shifter.h"
#include "effects/timepitch/voice_morpher/voice_analyzer.h"

namespace sonavex::voice {

/// Changes the pitch and the formants of one channel of speech and keeps its duration. Each frame
/// is split into harmonics and a residual, which are moved separately.
///
/// The output is on time with the input and starts with it: a lead-in of silence gives the first
/// frames their history. The phase of the waveform is not kept.
class VoiceMorpher {
public:
    static constexpr bool SupportsRate(uint32_t rate) { return rate >= 8000 && rate <= 192000; }
    static constexpr std::size_t kMinWarpKnots = 2;
    static constexpr std::size_t kMaxWarpKnots = 100;

    /// Starts with no shift and the identity warp, whose knots are 0, 1/4 and 1/2 of the rate.
    VoiceMorpher(uint32_t sampleRate, std::size_t maxHarmonics);

    void SetSemitones(float semitones);
    float Semitones() const { return m_semitones; }

    /// The output's spectral envelope at x Hz becomes the input's at y Hz, so a y below x raises
    /// the formants. Surplus knots are ignored, and so is a warp with too few.
    void SetWarp(std::span<const Knot> knots);
    std::span<const Knot> Warp() const { return m_warp; }

    /// An upper bound of the frames that the morpher holds back, plus `extra`.
    std::size_t GetLatency(std::size_t extra) const;

    /// Appends as many hops as the input so far allows.
    void Process(std::span<const float> input, SampleQueue& output);
    /// Starts a new stream. The shift and the warp stay.
    void Reset();

private:
    std::size_t InitialSilence() const { return m_analyzer.GetCentreOffset() - m_frameSize / 2; }
    void StartStream();
    void MorphFrame(std::span<const float> samples, const VoiceFrame& voice);
    void OverlapAdd(std::span<float> hop);

    CVoiceAnalyzer m_analyzer;
    std::size_t m_frameSize;
    float m_binHz;
    ZeroPhaseSpectrum m_forward;
    HarmonicShifter m_harmonics;
    ResidualShifter m_residual;
    numeric::RealTransform<float> m_inverse;
    std::vector<float> m_synthesisWindow;  ///< Two hops around the centre of a frame.

    float m_semitones = 0.0f;
    float m_pitchRatio = 1.0f;
    std::vector<Knot> m_warp;

    SampleQueue m_input;  ///< From the start of the oldest frame not yet synthesised.
    std::size_t m_analysisPosition = 0;
    bool m_starting = true;
    bool m_droppingFirstHop = false;
    numeric::AlignedVector<float> m_spectrum;
    numeric::AlignedVector<float> m_frame;
    std::vector<float> m_tail;
};

}  // namespace sonavex::voice
