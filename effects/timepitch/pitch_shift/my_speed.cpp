/*
 * Changes the length of PCM audio by overlap and add: input fills a fixed window, each full window
 * yields one segment, and the window then moves on by a hop that depends on the ratio. From the
 * second segment on, the cut starts where it best continues the saved tail and is faded in from
 * it. Init has to come before Process, since it sizes the window, the tail and the splicer.
 */
#include "effects/timepitch/pitch_shift/my_speed.h"

#include <algorithm>
#include <cstring>

namespace sonavex {
namespace {

constexpr std::size_t kSegmentWithOverlapMs = 20;
constexpr std::size_t kOverlapMs = 5;
constexpr std::size_t kSearchMs = 12;

constexpr float kMinRatio = 0.5f;
constexpr float kMaxRatio = 2.0f;

}  // namespace

void CMySpeed::Init(const AudioFormat& format) {
    const auto framesIn = [&](std::size_t ms) { return format.nSamplesPerSec * ms / 1000; };
    const std::size_t frameBytes = format.nBlockAlign;
    m_format = format;
    m_segmentBytes = (framesIn(kSegmentWithOverlapMs) - framesIn(kOverlapMs)) * frameBytes;
    // Room for a segment and its tail even at the latest offset searched: at 48 kHz, 960 + 576 =
    // 1536 frames.
    m_window.resize((framesIn(kSegmentWithOverlapMs) + framesIn(kSearchMs)) * frameBytes);
    m_tail.resize(framesIn(kOverlapMs) * frameBytes);
    m_splicer.Init(format, framesIn(kOverlapMs), framesIn(kSearchMs));

    SetRatio(1.0f);
    Reset();
}

HRESULT CMySpeed::SetRatio(float ratio) {
    // Written as a negation so that NaN is refused too.
    if (!(ratio >= kMinRatio && ratio <= kMaxRatio)) return E_FAIL;
    m_ratio = ratio;
    m_hop = DitheredHop(m_format, static_cast<float>(m_segmentBytes) / ratio);
    return S_OK;
}

void CMySpeed::Reset() {
    m_fill = 0;
    m_hasTail = false;
}

// The drift of the hops so far would set the next stream's segments that much off the times
// at which a new stage cuts them.
void CMySpeed::StartStream() {
    SetRatio(m_ratio);
    Reset();
}

std::size_t CMySpeed::NextOutputSize(std::size_t inBytes) const {
    // A copy, so that the dry run can step the dithering as Process will without moving the real
    // one.
    DitheredHop hop = m_hop;
    std::size_t outBytes = 0;
    for (std::size_t held = m_fill + inBytes; held >= m_window.size(); held -= hop.Take())
        outBytes += m_segmentBytes;
    return outBytes;
}

std::size_t CMySpeed::Process(ByteSpan in, WritableByteSpan out) {
    std::size_t written = 0;
    for (std::size_t read = 0; read < in.size();) {
        const std::size_t count = std::min(in.size() - read, m_window.size() - m_fill);
        std::memcpy(&m_window[m_fill], &in[read], count);
        read += count;
        m_fill += count;
        if (m_fill < m_window.size()) break;

        CutSegment(out.subspan(written, m_segmentBytes));
        written += m_segmentBytes;

        // Windows overlap. What this block supplied is read again; only older bytes are carried
        // over from the window, crossfade included.
        const std::size_t hopBytes = m_hop.Take();
        const std::size_t shared = m_window.size() - hopBytes;
        // In frames, with a window of 1536 and a hop of 720, 816 are shared. If this block has
        // supplied 100, those are read again and the 716 older ones move to the front.
        const std::size_t readAgain = std::min(shared, read);
        read -= readAgain;
        m_fill = shared - readAgain;
        std::memmove(m_window.data(), m_window.data() + hopBytes, m_fill);
    }
    m_hop.Review();
    return written;
}

void CMySpeed::CutSegment(WritableByteSpan out) {
    WritableByteSpan segment = m_window;
    if (m_hasTail) {
        segment = segment.subspan(m_splicer.FindBestOffset(m_tail, m_window));
        m_splicer.CrossFade(m_tail, segment);
    }
    std::ranges::copy(segment.first(m_segmentBytes), out.begin());
    // Taken from behind the chosen cut, not from the window's end, so that the next segment
    // continues what was just written.
    std::ranges::copy(segment.subspan(m_segmentBytes, m_tail.size()), m_tail.begin());
    m_hasTail = true;
}

}  // namespace sonavex
