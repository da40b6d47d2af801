/*
 * Cuts queued samples into overlapping windowed spectra and adds inverse transforms back into a
 * stream. The window is applied on both ways, so the output is divided by the overlapped sum of
 * its squares. Both directions share m_frame as scratch, while the input queue and m_sums hold the
 * state between calls.
 */
#include "effects/neural/common/stft_framer.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::neural {

// Samples past the last whole hop of a frame are left out of the overlap: a frame of 10 with a hop
// of 4 keeps 8 sums.
CStftFramer::CStftFramer(std::size_t frameSize, std::size_t hop, Weighting weighting)
    : m_transform(frameSize),
      m_window(numeric::HannWindow(frameSize)),
      m_weights(hop),
      m_frame(frameSize),
      m_sums(frameSize / hop * hop) {
    for (std::size_t i = 0; i < m_sums.size(); ++i) m_weights[i % hop] += m_window[i] * m_window[i];
    if (weighting == Weighting::kByMean) {
        const double mean = numeric::Sum(m_weights) / static_cast<double>(hop);
        std::ranges::fill(m_weights, static_cast<float>(mean));
    }
    // A position where the window adds up to nothing gets weight 0 instead of a division by zero.
    for (float& weight : m_weights) weight = weight > 0.0f ? 1.0f / weight : 0.0f;
}

namespace {

bool IsSilent(std::span<const float> values) {
    return std::ranges::all_of(values, [](float value) { return value == 0.0f; });
}

}  // namespace

// A silent frame, as the side of a pair of equal channels is, needs no transform.
void CStftFramer::NextFrame(std::span<float> spectrum) {
    const std::span<const float> samples = m_input.View().first(FrameSize());
    if (IsSilent(samples)) {
        std::ranges::fill(spectrum, 0.0f);
    } else {
        numeric::Multiply(samples, m_window, m_frame);
        m_transform.Forward(m_frame, spectrum);
    }
    // Only one hop leaves the queue, since the next frame needs the remaining samples again.
    m_input.Drop(Hop());
}

std::span<const float> CStftFramer::OverlapAdd(std::span<const float> spectrum) {
    // A silent spectrum adds nothing, but the steps below still run, so that the tails of earlier
    // frames come out and the sums move on.
    if (!IsSilent(spectrum)) {
        m_transform.Inverse(spectrum, m_frame);
        numeric::AddProduct(m_frame, m_window, m_sums);
    }

    // The frame has been added to the sums by now, so its memory can carry the output. The hop
    // must be computed before the sums shift.
    const std::span<float> hop = std::span(m_frame).first(Hop());
    numeric::Multiply(m_sums, m_weights, hop);
    const auto vacated = std::ranges::copy(std::span(m_sums).subspan(Hop()), m_sums.begin()).out;
    std::fill(vacated, m_sums.end(), 0.0f);
    return hop;
}

void CStftFramer::Reset() {
    m_input.Clear();
    std::ranges::fill(m_sums, 0.0f);
}

}  // namespace sonavex::neural
