/*
 * Stretches the spectral envelope of one channel upwards while leaving its harmonics where they
 * are. Input gathers until a whole window is there; each windowed frame is then transformed,
 * reshaped and added to an overlap buffer, which gives out one hop at a time. The envelope comes
 * from the cepstrum, cut off just below the pitch peak. The measuring steps share member buffers
 * and have to run in the order ProcessFrame calls them.
 */
#include "effects/timepitch/voice_changer/envelope_shifter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "effects/timepitch/voice_morpher/frame_size.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::voice {
namespace {

constexpr double kFrameSeconds = 0.04644;
constexpr double kHopSeconds = 0.01161;
constexpr uint32_t kHighestPitchHz = 1000;
constexpr double kLifterMarginSeconds = 0.000227;  // keeps the pitch peak's skirt out
constexpr std::size_t kEnvelopeFactor = 3;
constexpr float kMagnitudeFloor = 0.00001f;

float AbsoluteSum(std::span<const float> samples) {
    return std::transform_reduce(samples.begin(), samples.end(), 0.0f, std::plus(),
                                 [](float sample) { return std::abs(sample); });
}

}  // namespace

// m_window and m_hop have to be declared ahead of the members computed from them. With a window of
// 2048 and a hop of 512 the window sums to about 1024, so the gain is about 0.5, which evens out
// four overlapping frames.
CVoiceSpectralEngine::CVoiceSpectralEngine(uint32_t sampleRate)
    : m_window(numeric::HannWindow(TransformSizeWithin(kFrameSeconds, sampleRate))),
      m_hop(FramesIn(kHopSeconds, sampleRate)),
      m_overlapGain(static_cast<float>(m_hop) /
                    std::accumulate(m_window.begin(), m_window.end(), 0.0f)),
      m_shortestPeriod(sampleRate / kHighestPitchHz),
      m_lifterMargin(FramesIn(kLifterMarginSeconds, sampleRate)),
      m_transform(m_window.size()),
      m_frame(m_window.size()),
      m_spectrum(m_window.size() + 2),
      m_logSpectrum(m_window.size() + 2),
      m_cepstrum(m_window.size()),
      m_perBin(m_window.size() / 2 + 1),
      m_overlap(m_window.size()) {}

void CVoiceSpectralEngine::Process(std::span<const float> input, SampleQueue& output) {
    for (m_input.Push(input); m_input.Size() >= m_window.size(); m_input.Drop(m_hop)) {
        ProcessFrame(m_input.View());
        // No later frame reaches the first hop of the overlap, so it is finished. The rest moves
        // down, and the freed tail is zeroed for the next frame to add to.
        output.Push(std::span(m_overlap).first(m_hop));
        const auto end = std::shift_left(m_overlap.begin(), m_overlap.end(), m_hop);
        std::fill(end, m_overlap.end(), 0.0f);
    }
}

void CVoiceSpectralEngine::ProcessFrame(std::span<const float> samples) {
    numeric::Multiply(samples, m_window, m_frame);
    const float inputLevel = AbsoluteSum(m_frame);
    m_transform.Forward(m_frame, m_spectrum);
    numeric::Scale(m_spectrum, 2.0f / static_cast<float>(m_frame.size()), m_spectrum);

    MeasureCepstrum();
    MeasureEnvelope();
    MoveEnvelope();

    m_transform.Inverse(m_spectrum, m_frame);
    numeric::Multiply(m_frame, m_window, m_frame);
    // The frames overlap several times over, each with the level of the windowed input.
    const float outputLevel = AbsoluteSum(m_frame);
    // A silent frame has no level to divide by.
    const float frameGain = outputLevel > 0.0f ? inputLevel / outputLevel : 1.0f;
    numeric::AddScaled(m_frame, frameGain * m_overlapGain, m_overlap);
}

void CVoiceSpectralEngine::MeasureCepstrum() {
    numeric::Magnitude(m_spectrum, m_perBin);
    m_perBin.back() = m_perBin[m_perBin.size() - 2];
    // Keeps the logarithm finite for empty bins.
    for (float& magnitude : m_perBin) magnitude += kMagnitudeFloor;
    numeric::Log(m_perBin, m_perBin);
    for (std::size_t k = 0; k < m_perBin.size(); ++k) {
        m_logSpectrum[2 * k] = m_perBin[k];
        m_logSpectrum[2 * k + 1] = 0.0f;
    }
    m_transform.Inverse(m_logSpectrum, m_cepstrum);
}

/// Leaves half the log envelope in the real parts of m_logSpectrum.
void CVoiceSpectralEngine::MeasureEnvelope() {
    // The cepstrum peaks at the pitch period; what lies below it is the envelope.
    const std::span cepstrum(m_cepstrum);
    // The search skips periods too short for a voice: at 44100 Hz it starts at 45 samples. It
    // stops halfway because the cepstrum of a real, even spectrum mirrors itself.
    const std::span periods = cepstrum.first(cepstrum.size() / 2).subspan(m_shortestPeriod + 1);
    const std::size_t period = &*std::ranges::max_element(periods) - cepstrum.data();
    // With a period of 200 and a margin of 10, everything from 190 up is cleared, including the
    // mirrored half.
    std::ranges::fill(cepstrum.subspan(period - m_lifterMargin), 0.0f);
    // The first value has no mirror image, so it is halved to match the others, which have just
    // lost theirs. MoveEnvelope doubles the result.
    cepstrum.front() /= 2.0f;
    m_transform.Forward(m_cepstrum, m_logSpectrum);
}

void CVoiceSpectralEngine::MoveEnvelope() {
    const auto envelope = [&](std::size_t k) { return 2.0f * m_logSpectrum[2 * k]; };
    // Bin 60 takes the envelope of bin 20 in place of its own. The difference of logarithms
    // becomes a plain gain after Exp, and a real gain leaves the phase as it was.
    for (std::size_t k = 0; k < m_perBin.size(); ++k)
        m_perBin[k] = envelope(k / kEnvelopeFactor) - envelope(k);
    m_perBin.back() = m_perBin[m_perBin.size() - 2];
    numeric::Exp(m_perBin, m_perBin);
    numeric::ScaleBins(m_perBin, m_spectrum);
}

void CVoiceSpectralEngine::Reset() {
    m_input.Clear();
    // Otherwise the tails of earlier frames would sound in the next stream.
    std::ranges::fill(m_overlap, 0.0f);
}

}  // namespace sonavex::voice
