/*
 * Lays frames down at a fixed synthesis hop but takes them from the input at another, and the
 * ratio of the two sets the length. Process places the frame chosen last time, then looks for the
 * next one while the samples that follow the placed frame are still queued.
 */
#include "effects/timepitch/pitch_shift_v2/wsola_stretcher.h"

#include <algorithm>
#include <cmath>

namespace sonavex {

CWsolaStretcher::CWsolaStretcher(std::size_t windowLength, std::size_t synthesisHop,
                                 std::size_t tolerance, float scale)
    : m_windowLength(windowLength),
      m_synthesisHop(synthesisHop),
      m_tolerance(tolerance),
      m_correlator(windowLength, 2 * tolerance + 1),
      m_correlation(2 * tolerance + 1),
      m_adder(windowLength, 1, windowLength) {
    SetScale(scale);
    Reset();
}

void CWsolaStretcher::SetScale(float scale) {
    m_analysisHop = static_cast<double>(m_synthesisHop) / scale;
    const auto longestAdvance = static_cast<std::size_t>(std::ceil(m_analysisHop));
    // Enough for the search: the continuation can start as late as twice the tolerance plus the
    // synthesis hop, and the last candidate at twice the tolerance plus the advance.
    m_requiredSamples =
        m_windowLength + 2 * m_tolerance + std::max(m_synthesisHop, m_tolerance + longestAdvance);
}

void CWsolaStretcher::Reset() {
    m_adder.Clear();
    m_input.Clear();
    m_input.PushZeros(m_windowLength / 2 + m_tolerance);  // centres the first frame on sample 0
    m_offset = m_tolerance;
    m_position = m_consumed = 0.0;
}

void CWsolaStretcher::Process(std::span<const float> in, SampleQueue& out) {
    m_input.Push(in);
    while (m_input.Size() >= m_requiredSamples) {
        m_adder.Add(m_input.View().subspan(m_offset, m_windowLength), m_synthesisHop, out);
        const std::size_t advance = NextAdvance();
        m_offset = FindNextOffset(advance);
        // The offset already counts from the input as it is after this advance, while the search
        // needed the samples before it, so the drop comes last.
        m_input.Drop(advance);
    }
}

std::size_t CWsolaStretcher::NextAdvance() {
    // Rounding the running position keeps errors from adding up: an analysis hop of 409.6 advances
    // by 410, 409, 410, 409 and 410, which is 2048 in all.
    m_position += m_analysisHop;
    const double advance = std::round(m_position - m_consumed);
    m_consumed += advance;
    return static_cast<std::size_t>(advance);
}

std::size_t CWsolaStretcher::FindNextOffset(std::size_t advance) {
    const std::span<const float> continuation = m_input.View().subspan(m_offset + m_synthesisHop);
    m_correlator.Correlate(continuation, m_input.View().subspan(advance), m_correlation);
    const std::size_t best = std::ranges::max_element(m_correlation) - m_correlation.begin();
    // When no later place beats the first, as in silence, the frame stays at its nominal one.
    return best == 0 ? m_tolerance : best;
}

}  // namespace sonavex
