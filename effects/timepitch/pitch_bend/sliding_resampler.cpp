#include "effects/timepitch/pitch_bend/sliding_resampler.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "framework/diagnostics.h"

namespace sonavex {
namespace {

constexpr std::size_t kRunLength = 1024;

/// The ticks that one output sample advances.
uint64_t StepFor(double ratio) {
    return static_cast<int64_t>(SlidingResampler::kTicksPerSample / ratio);
}

}  // namespace

SlidingResampler::SlidingResampler(const IInterpolationFilter& filter, const IRatioProvider& ratios,
                                   uint64_t length)
    : m_filter(&filter),
      m_ratios(&ratios),
      m_margin(static_cast<std::size_t>(
          std::ceil(ratios.GetMaxRatio() * static_cast<double>(filter.HalfLength())))),
      m_total_size_to_process(length * kTicksPerSample) {
    Reset();
}

void SlidingResampler::Reset() {
    m_history.Clear();
    m_readPosition = m_margin * kTicksPerSample;
    m_processed_sample_count = 0;
}

double SlidingResampler::ShareOfLength(uint64_t ticks) const {
    constexpr double kJustBelowOne = 1.0 - 0x1p-53;  // a vast length can round the quotient up
    return std::min(static_cast<double>(ticks) / static_cast<double>(m_total_size_to_process),
                    kJustBelowOne);
}

double SlidingResampler::RatioAt(uint64_t ticks) const {
    return m_ratios->RatioAt(ShareOfLength(ticks), false);
}

void SlidingResampler::Process(std::span<const float> in, SampleQueue& out) {
    m_history.Push(in);
    ReadWhatIsReady(out);
}

void SlidingResampler::ProcessSilence(std::size_t samples, SampleQueue& out) {
    m_history.PushZeros(samples);
    ReadWhatIsReady(out);
}

void SlidingResampler::ReadWhatIsReady(SampleQueue& out) {
    while (m_readPosition + m_margin * kTicksPerSample < m_history.Size() * kTicksPerSample) {
        if (m_processed_sample_count >= m_total_size_to_process) {
            DebugPrintA(
                "SlidingResampler::process(): processed sample exceeds total!! "
                "m_processed_sample_count = %" PRIu64 ", m_total_size_to_process = %" PRIu64 "\n",
                m_processed_sample_count, m_total_size_to_process);
            m_history.Clear();
            return;
        }
        out.DropBack(kRunLength - ReadRun(out.Extend(kRunLength)));
        const uint64_t passed = m_readPosition / kTicksPerSample - m_margin;
        m_history.Drop(passed);
        m_readPosition -= passed * kTicksPerSample;
    }
}

// The members are written once per run, since the channels' resamplers share cache lines.
std::size_t SlidingResampler::ReadRun(std::span<float> out) {
    const uint64_t readable =
        std::min((m_history.Size() - m_margin) * kTicksPerSample - m_readPosition,
                 m_total_size_to_process - m_processed_sample_count);
    uint64_t ticks = 0;
    std::size_t written = 0;
    for (; ticks < readable && written < out.size(); ++written) {
        const double ratio = RatioAt(m_processed_sample_count + ticks);
        const uint64_t position = m_readPosition + ticks;
        // Counted from the start of the margin, a position rounds alike however the input was cut.
        const auto samples = m_history.View().subspan(position / kTicksPerSample - m_margin);
        const double place = static_cast<double>(m_margin) +
                             static_cast<double>(position % kTicksPerSample) / kTicksPerSample;
        // Reading faster than the tape was made would alias without a lower cut-off.
        out[written] =
            static_cast<float>(m_filter->Interpolate(samples, place, std::min(ratio, 1.0)));
        ticks += StepFor(ratio);
    }
    m_readPosition += ticks;
    m_processed_sample_count += ticks;
    return written;
}

int32_t SlidingResampler::OutputLength() const {
    constexpr uint64_t kMost = std::numeric_limits<int32_t>::max();
    uint64_t samples = 0;
    for (uint64_t ticks = 0; ticks < m_total_size_to_process && samples < kMost;) {
        const uint64_t step = StepFor(RatioAt(ticks));
        const uint64_t steps = CountEqualSteps(ticks, step);
        samples += steps;
        ticks += steps * step;
    }
    return static_cast<int32_t>(std::min(samples, kMost));
}

// Counts hours of audio without visiting every sample. Within a piece the curve is monotonic, so a
// step that is the same at both ends of a run is the same throughout.
uint64_t SlidingResampler::CountEqualSteps(uint64_t from, uint64_t step) const {
    const std::size_t piece = m_ratios->PieceAt(ShareOfLength(from));
    const uint64_t most = (m_total_size_to_process - from - 1) / step + 1;
    const auto isEqualRun = [&](uint64_t steps) {
        const uint64_t last = from + (steps - 1) * step;
        return steps <= most && m_ratios->PieceAt(ShareOfLength(last)) == piece &&
               StepFor(RatioAt(last)) == step;
    };
    uint64_t steps = 1;
    while (isEqualRun(2 * steps)) steps *= 2;
    for (uint64_t more = steps / 2; more > 0; more /= 2) {
        if (isEqualRun(steps + more)) steps += more;
    }
    return steps;
}

}  // namespace sonavex
