/*
 * Convolves a block with the taps in chunks, using a window that holds the delay line followed by
 * new input. Each chunk goes by direct correlation or FFT, whichever is estimated cheaper.
 */
#include "platform/numeric/fir_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/numeric/correlation.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::numeric {

// The window always has room beyond the delay line: 1000 taps give 2048 points, so 1049 new
// samples per chunk.
FirFilter::FirFilter(std::span<const float> taps)
    : m_reversedTaps(taps.rbegin(), taps.rend()),
      m_transform(std::max<std::size_t>(512, std::bit_ceil(taps.size() * 3 / 2))),
      m_response(m_transform.Length() + 2),
      m_window(m_transform.Length()),
      m_work(m_transform.Length() + 2) {
    std::ranges::copy(taps, m_window.begin());
    m_transform.Forward(m_window, m_response);
}

void FirFilter::Filter(std::span<const float> history, std::span<const float> in,
                       std::span<float> out) {
    const std::size_t delay = TapCount() - 1;
    std::ranges::copy(history.last(delay), m_window.begin());
    for (std::size_t done = 0; done < in.size();) {
        const std::size_t count = std::min(in.size() - done, m_window.size() - delay);
        // The chunk is copied before its output is written, which lets out be in.
        std::copy_n(&in[done], count, &m_window[delay]);
        ConvolveWindow(out.subspan(done, count));
        std::memmove(m_window.data(), m_window.data() + count, delay * sizeof(float));
        done += count;
    }
}

void FirFilter::ConvolveWindow(std::span<float> out) {
    if (!IsTransformFaster(m_window.size(), TapCount() * out.size())) {
        return Correlate(m_reversedTaps, m_window, out);
    }
    // Overlap-save: only the outputs that belong to the delay line wrap around.
    const std::size_t delay = TapCount() - 1;
    // The kept outputs do not depend on these samples, but through rounding, leftovers of earlier
    // chunks could alter their last bits.
    std::ranges::fill(std::span(m_window).subspan(delay + out.size()), 0.0f);
    m_transform.Forward(m_window, m_work);
    MultiplyBins(m_response, m_work);
    m_transform.Inverse(m_work, m_work);
    std::copy_n(&m_work[delay], out.size(), out.begin());
}

}  // namespace sonavex::numeric
