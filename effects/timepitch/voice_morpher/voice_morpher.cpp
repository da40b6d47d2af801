#include "effects/timepitch/voice_morpher/voice_morpher.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "effects/timepitch/common/semitones.h"
#include "effects/timepitch/voice_morpher/frame_size.h"
#include "effects/timepitch/voice_morpher/harmonic_synthesis.h"
#include "platform/numeric/vector_math.h"
#include "platform/system/random.h"

namespace sonavex::voice {
namespace {

constexpr double kFrameSeconds = 0.02322;

/// The same on every run and in every channel.
std::vector<float> RandomPhases(std::size_t count) {
    Random15 random(0);
    std::vector<float> phases(count);
    for (float& phase : phases)
        phase =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(random.Next()) / Random15::kMax;
    return phases;
}

/// Undoes the analysis window and puts a triangle in its place, whose copies a hop apart sum to 1.
std::vector<float> SynthesisWindow(std::span<const float> analysisWindow, std::size_t hop) {
    const std::span centre = analysisWindow.subspan(analysisWindow.size() / 2 - hop, 2 * hop);
    std::vector<float> window(centre.size());
    for (std::size_t i = 0; i < window.size(); ++i) {
        const float triangle =
            static_cast<float>(std::min(i, 2 * hop - i)) / static_cast<float>(hop);
        window[i] = triangle / centre[i];
    }
    return window;
}

}  // namespace

VoiceMorpher::VoiceMorpher(uint32_t sampleRate, std::size_t maxHarmonics)
    : m_analyzer(sampleRate, maxHarmonics),
      m_frameSize(TransformSizeWithin(kFrameSeconds, sampleRate)),
      m_binHz(static_cast<float>(sampleRate) / static_cast<float>(m_frameSize)),
      m_forward(m_frameSize, m_frameSize),
      m_harmonics(sampleRate, m_analyzer.GetHop(), maxHarmonics, RandomPhases(1).front()),
      m_residual(m_binHz, RandomPhases(m_frameSize / 2)),
      m_inverse(m_frameSize),
      m_synthesisWindow(SynthesisWindow(m_forward.Window(), m_analyzer.GetHop())),
      m_spectrum(m_frameSize + 2),
      m_frame(m_frameSize),
      m_tail(m_analyzer.GetHop()) {
    const float nyquistHz = static_cast<float>(sampleRate) / 2.0f;
    const Knot identity[] = {{0, 0}, {nyquistHz / 2, nyquistHz / 2}, {nyquistHz, nyquistHz}};
    SetWarp(identity);
}

void VoiceMorpher::SetSemitones(float semitones) {
    m_semitones = semitones;
    m_pitchRatio = static_cast<float>(SemitonesToRatio(semitones));
}

void VoiceMorpher::SetWarp(std::span<const Knot> knots) {
    if (knots.size() < kMinWarpKnots) return;
    knots = knots.first(std::min(knots.size(), kMaxWarpKnots));
    m_warp.assign(knots.begin(), knots.end());
    m_residual.SetWarp(m_warp);
}

std::size_t VoiceMorpher::GetLatency(std::size_t extra) const {
    const std::size_t hops = CVoiceAnalyzer::GetHistoryLength() + 1;
    return m_analyzer.GetLookAhead() + hops * m_analyzer.GetHop() + InitialSilence() + extra;
}

void VoiceMorpher::Process(std::span<const float> input, SampleQueue& output) {
    const std::size_t hop = m_analyzer.GetHop();
    if (std::exchange(m_starting, false)) StartStream();
    m_input.Push(input);
    while (m_analysisPosition + m_analyzer.GetLookAhead() <= m_input.Size()) {
        const auto voice = m_analyzer.AnalyzeFrame(m_input.View().subspan(m_analysisPosition));
        if (!voice) {
            m_analysisPosition += hop;  // the analysis is still building up its lead
            continue;
        }
        MorphFrame(m_input.View().subspan(InitialSilence(), m_frameSize), *voice);
        OverlapAdd(output.Extend(hop));
        if (std::exchange(m_droppingFirstHop, false)) output.DropBack(hop);
        m_input.Drop(hop);
    }
}

// The first frame is centred on the stream's first sample once as much silence goes before it as
// a frame holds up to its centre. Its first hop lies wholly in that silence, and is not given.
void VoiceMorpher::StartStream() {
    m_input.PushZeros(m_analyzer.GetCentreOffset());
    m_droppingFirstHop = true;
}

void VoiceMorpher::MorphFrame(std::span<const float> samples, const VoiceFrame& voice) {
    m_forward.Analyse(samples, m_spectrum);
    SynthesizeHarmonics(voice.harmonics, -1.0f, m_binHz, m_spectrum);  // leaves the residual
    m_residual.Shift(voice.pitchHz * m_pitchRatio, m_spectrum);
    const std::span shifted = m_harmonics.Shift(voice.harmonics, m_pitchRatio, m_warp);
    SynthesizeHarmonics(shifted, 1.0f, m_binHz, m_spectrum);
    m_inverse.Inverse(m_spectrum, m_frame);
}

void VoiceMorpher::OverlapAdd(std::span<float> hop) {
    // The centre of the frame is at index 0, so what comes before it lies at the end.
    const std::span<const float> window = m_synthesisWindow;
    numeric::Multiply(std::span(m_frame).last(hop.size()), window, hop);
    numeric::Add(hop, m_tail, hop);
    numeric::Multiply(m_frame, window.last(hop.size()), m_tail);
}

void VoiceMorpher::Reset() {
    m_analyzer.Reset();
    m_harmonics.Reset();
    m_input.Clear();
    m_analysisPosition = 0;
    m_starting = true;
    m_droppingFirstHop = false;
    std::ranges::fill(m_tail, 0.0f);
}

}  // namespace sonavex::voice
