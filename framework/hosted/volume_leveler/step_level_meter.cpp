/*
 * Turns a stream of bytes into window levels from sums of magnitudes that neighbouring windows
 * share. Add queues the bytes and takes the head and the rest of a step in turn. Once enough steps
 * are held, a finished head completes a window, whose level is taken before the oldest step is
 * dropped.
 */
#include "framework/hosted/volume_leveler/step_level_meter.h"

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "dsp/decibels.h"

namespace sonavex {
namespace {

/// Full scale is 1.
template <typename Codec>
double SumOfMagnitudes(ByteSpan bytes) {
    std::array<double, 8> lanes{};  // independent sums, so that the additions overlap
    const std::size_t count = bytes.size() / Codec::kBytes;
    std::size_t i = 0;
    for (; i + lanes.size() <= count; i += lanes.size()) {
        for (std::size_t k = 0; k < lanes.size(); ++k)
            lanes[k] += std::abs(Codec::LoadAsFloat(bytes.data(), i + k));
    }
    for (; i < count; ++i) lanes[0] += std::abs(Codec::LoadAsFloat(bytes.data(), i));
    return std::accumulate(lanes.begin(), lanes.end(), 0.0);
}

}  // namespace

// With a step of 4 frames and a window of 10, a window is 2 whole steps and a head of 2 frames,
// which leaves a rest of 2. The head is shorter than a step, so the rest is never empty, and the
// loop in Add ends even when the head has 0 bytes.
StepLevelMeter::StepLevelMeter(const AudioFormat& format, std::size_t hopFrames,
                               std::size_t windowFrames)
    : m_type(SampleTypeOf(format)),
      m_windowSamples(windowFrames * format.nChannels),
      m_wholeSteps(windowFrames / hopFrames),
      m_headBytes(windowFrames % hopFrames * format.nBlockAlign),
      m_restBytes(hopFrames * format.nBlockAlign - m_headBytes) {}

void StepLevelMeter::Add(ByteSpan in, std::vector<float>& levels) {
    m_pending.Push(in);
    while (m_pending.Size() >= (m_inRest ? m_restBytes : m_headBytes)) {
        if (m_inRest) {
            m_stepSums.View().back() += TakeSum(m_restBytes);
        } else {
            m_stepSums.Extend(1).front() = TakeSum(m_headBytes);
            if (m_stepSums.Size() > m_wholeSteps) {
                levels.push_back(WindowLevel());
                m_stepSums.Drop(1);
            }
        }
        m_inRest = !m_inRest;
    }
}

double StepLevelMeter::TakeSum(std::size_t bytes) {
    const double sum = VisitPcm(m_type, [&]<typename Codec>(Codec) {
        return SumOfMagnitudes<Codec>(m_pending.View().first(bytes));
    });
    m_pending.Drop(bytes);
    return sum;
}

// The steps are added afresh for each window, so a broken sample is gone once its step is dropped.
// A running total would keep it.
float StepLevelMeter::WindowLevel() const {
    const std::span<const double> sums = m_stepSums.View();
    const double sum = std::accumulate(sums.begin(), sums.end(), 0.0);
    // A window with a broken sample counts as silence, or it would spoil the average of all.
    if (!std::isfinite(sum)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(GainToDb(sum / static_cast<double>(m_windowSamples + 1)));
}

void StepLevelMeter::Reset() {
    m_pending.Clear();
    m_stepSums.Clear();
    m_inRest = false;
}

}  // namespace sonavex
