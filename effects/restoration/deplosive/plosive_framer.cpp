/*
 * Gathers input into hops, hands out windowed frames of two hops, and adds the returned frames up
 * to a continuous signal. Each NextFrame should be answered by one OverlapAdd, because m_tail
 * carries the second half of one frame over to the next.
 */
#include "effects/restoration/deplosive/plosive_framer.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::deplosive {

CPlosiveFramer::CPlosiveFramer() : m_window(numeric::HannWindow(kFrameSize)) {
    // The window is applied both before and after processing, so overlapping frames add up to the
    // sum of its squares. Mid-hop both values are about 0.5, the sum is 0.5 and the factor 2.
    for (std::size_t i = 0; i < kHop; ++i)
        m_normaliser[i] =
            1.0f / (m_window[i] * m_window[i] + m_window[i + kHop] * m_window[i + kHop]);
}

bool CPlosiveFramer::TakeHop() {
    const std::span<const float> hop = m_hops.FrontIfFull();
    if (hop.empty()) return false;
    std::copy_n(&m_frame[kHop], kHop, m_frame.begin());
    std::ranges::copy(hop, &m_frame[kHop]);
    m_hops.PopFront();
    return true;
}

std::span<const float> CPlosiveFramer::NextFrame() {
    // The first frame takes two hops, later ones a single hop.
    if (!m_primed) m_primed = TakeHop();
    if (!TakeHop()) return {};
    numeric::Multiply(m_frame, m_window, m_windowed);
    return m_windowed;
}

void CPlosiveFramer::OverlapAdd(std::span<const float> frame, SampleQueue& out) {
    numeric::AddProduct(frame, m_window, m_tail);
    numeric::Multiply(m_tail, m_normaliser, out.Extend(kHop));
    numeric::Multiply(frame.subspan(kHop), std::span(m_window).subspan(kHop), m_tail);
}

void CPlosiveFramer::Flush(SampleQueue& out) {
    if (m_primed) {
        // The last full hop is completed by the first half of a frame that is left as it is.
        numeric::Multiply(std::span(m_frame).subspan(kHop), m_window,
                          std::span(m_windowed).first(kHop));
        OverlapAdd(m_windowed, out);
    }
    // With 300 samples left over, 724 of the hop are dropped again.
    out.DropBack(kHop - m_hops.Pop(out.Extend(kHop)));
    m_tail.fill(0.0f);
    m_primed = false;
}

}  // namespace sonavex::deplosive
