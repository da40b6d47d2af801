/*
 * Processes one channel by windowed transform, spectral gains and overlap-add, or learns a noise
 * profile from it. The framer hands each frame to ProcessFrame, which picks the noise source by
 * mode. Analyse leaves its result in m_spectrum and m_power, and Subtract turns these into output,
 * so the two must run in that order on the same frame. Between frames, m_overlap carries the
 * second half of the last one.
 */
#include "effects/restoration/de_noise/noise_reduction_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "dsp/decibels.h"
#include "effects/restoration/noise_common/input_limits.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::denoise {
namespace {

constexpr uint32_t kShortestHop = 128;
constexpr float kNoNoiseDb = -200.0f;

}  // namespace

std::size_t HopForRate(uint32_t sampleRate) {
    // 44100 Hz gives 441 and so 512; 8000 Hz gives 80, which is raised to 128.
    return std::bit_ceil(std::max(sampleRate / 100, kShortestHop));
}

std::size_t HopForFrameStep(uint32_t sampleRate, double stepSeconds) {
    return static_cast<std::size_t>(std::max(std::round(sampleRate * stepSeconds), 1.0));
}

// A frame of two hops has hop + 1 bins, stored as pairs of real and imaginary parts. Bins() reads
// the size of m_profile, so the buffers sized by it must be declared after it.
CNoiseReductionEngine::CNoiseReductionEngine(uint32_t sampleRate, std::size_t hop)
    : m_framer(hop),
      m_window(numeric::HammingWindow<double>(2 * hop)),
      m_windowSum(static_cast<float>(std::reduce(m_window.begin(), m_window.end()))),
      m_overlapNormaliser(hop),
      m_transform(2 * hop),
      m_tracker(static_cast<double>(hop) / sampleRate, hop + 1),
      m_profile(hop + 1),
      m_learnable(2 * hop),
      m_frame(2 * hop),
      m_spectrum(2 * Bins()),
      m_power(Bins()),
      m_gains(Bins()),
      m_overlap(hop) {
    for (std::size_t i = 0; i < hop; ++i) {
        // Each frame is windowed before and after the transform, so overlapping samples carry the
        // sum of two squared windows. A Hamming window does not reach zero, which keeps the
        // divisor positive.
        m_overlapNormaliser[i] =
            1.0 / (m_window[i] * m_window[i] + m_window[i + hop] * m_window[i + hop]);
    }
}

void CNoiseReductionEngine::SetMode(Mode mode) {
    Reset();
    m_mode = mode;
}

void CNoiseReductionEngine::Reset() {
    m_tracker.Reset();
    m_framer.Reset();
    std::ranges::fill(m_overlap, 0.0);
}

void CNoiseReductionEngine::Process(std::span<const float> in, SampleQueue& out) {
    m_framer.Feed(in, [&](std::span<const float> frame) {
        const std::span<float> hop = ProcessFrame(frame, m_overlap.size(), out);
        // While learning, the returned span is empty and there is nothing to clamp.
        numeric::Clamp(hop, -1.0f, 1.0f, hop);
    });
}

void CNoiseReductionEngine::Flush(SampleQueue& out) {
    // Only `real` samples of each finished hop are appended, so the output ends with the input.
    m_framer.Flush(
        [&](std::span<const float> frame, std::size_t real) { ProcessFrame(frame, real, out); });
    Reset();
}

std::span<float> CNoiseReductionEngine::ProcessFrame(std::span<const float> frame,
                                                     std::size_t count, SampleQueue& out) {
    if (m_mode == Mode::kLearn) {
        // Overwritten with every frame, so the profile that remains is the tracker's latest
        // estimate.
        std::ranges::copy(TrackNoise(frame), m_profile.begin());
        return {};
    }
    const std::span<float> finished = out.Extend(count);
    if (m_mode == Mode::kAdaptive) {
        Subtract(TrackNoise(frame), finished);
    } else {
        Analyse(frame);
        Subtract(m_profile, finished);
    }
    return finished;
}

void CNoiseReductionEngine::Analyse(std::span<const float> frame) {
    for (std::size_t i = 0; i < frame.size(); ++i) m_frame[i] = frame[i] * m_window[i];
    m_transform.Forward(m_frame, m_spectrum);
    for (std::size_t b = 0; b < m_power.size(); ++b) {
        const double re = m_spectrum[2 * b];
        const double im = m_spectrum[2 * b + 1];
        m_power[b] = re * re + im * im;
    }
}

std::span<const double> CNoiseReductionEngine::TrackNoise(std::span<const float> frame) {
    CopyForLearning(frame, m_learnable);
    // The spectrum of the copy replaces that of the frame, so in Mode::kAdaptive the output is
    // made from the copy too.
    Analyse(m_learnable);
    return m_tracker.Update(m_power);
}

/// Works on the frame that was analysed last.
void CNoiseReductionEngine::Subtract(std::span<const double> noise, std::span<float> out) {
    m_rule.ComputeGains(m_power, noise, m_gains);
    for (std::size_t b = 0; b < m_gains.size(); ++b) {
        const double gain = m_gains[b];
        m_spectrum[2 * b] *= gain;
        m_spectrum[2 * b + 1] *= gain;
    }
    m_transform.Inverse(m_spectrum, m_frame);
    numeric::Multiply(m_frame, m_window, m_frame);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>((m_overlap[i] + m_frame[i]) * m_overlapNormaliser[i]);
    // The whole second half is kept even when `out` is shorter than a hop, as it can be in a
    // flush.
    std::ranges::copy(std::span(m_frame).last(m_overlap.size()), m_overlap.begin());
}

void CNoiseReductionEngine::GetNoiseProfile(std::span<float> levelsDb) const {
    std::ranges::transform(m_profile, levelsDb.begin(), [this](double power) {
        // A constant of 1 has a magnitude of m_windowSum in bin 0 and so reads 0 dB; one of 0.1
        // reads -20 dB. Zero power is handled apart because it has no logarithm.
        return power == 0.0 ? kNoNoiseDb
                            : static_cast<float>(GainToDb(std::sqrt(power) / m_windowSum));
    });
}

void CNoiseReductionEngine::SetNoiseProfile(std::span<const float> levelsDb) {
    for (std::size_t b = 0; b < m_profile.size(); ++b) {
        const bool given = b < levelsDb.size() && !std::isnan(levelsDb[b]);
        const double magnitude = given ? DbToGain(double{levelsDb[b]}) * m_windowSum : 0.0;
        // Held as power, like the tracker's estimate. In Mode::kLearn the next frame replaces it.
        m_profile[b] = magnitude * magnitude;
    }
}

}  // namespace sonavex::denoise
