#include "effects/timepitch/pitch_shift/my_speed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonavex {
namespace {

constexpr std::size_t kSegmentWithOverlapMs = 20;
constexpr std::size_t kOverlapMs = 5;
constexpr std::size_t kSearchMs = 12;

constexpr float kMinRatio = 0.5f;
constexpr float kMaxRatio = 2.0f;

constexpr float kStartCatchingUpMs = 5.0f;
constexpr float kCaughtUpMs = 0.5f;

}  // namespace

void CMySpeed::Init(const AudioFormat& format) {
    const auto framesIn = [&](std::size_t ms) { return format.nSamplesPerSec * ms / 1000; };
    m_frameBytes = format.nBlockAlign;
    m_bytesPerSecond = format.nSamplesPerSec * m_frameBytes;
    m_segmentBytes = (framesIn(kSegmentWithOverlapMs) - framesIn(kOverlapMs)) * m_frameBytes;
    m_window.resize((framesIn(kSegmentWithOverlapMs) + framesIn(kSearchMs)) * m_frameBytes);
    m_tail.resize(framesIn(kOverlapMs) * m_frameBytes);
    m_splicer.Init(format, framesIn(kOverlapMs), framesIn(kSearchMs));

    SetRatio(std::clamp(m_actualRatio, kMinRatio, kMaxRatio));
    Reset();
    m_driftMs = 0.0f;
    m_isCatchingUp = false;
}

HRESULT CMySpeed::SetRatio(float ratio) {
    if (!(ratio >= kMinRatio && ratio <= kMaxRatio)) return E_FAIL;
    m_requestedRatio = ratio;
    const auto hopBytes = static_cast<std::size_t>(static_cast<float>(m_segmentBytes) / ratio);
    SetInputHop(hopBytes - hopBytes % m_frameBytes);
    return S_OK;
}

void CMySpeed::SetInputHop(std::size_t hopBytes) {
    const auto segment = static_cast<float>(m_segmentBytes);
    const auto hop = static_cast<float>(hopBytes);
    m_hopBytes = hopBytes;
    m_actualRatio = segment / hop;
    m_driftPerSegmentMs =
        (segment / m_requestedRatio - hop) * 1000.0f / static_cast<float>(m_bytesPerSecond);
}

void CMySpeed::Reset() {
    m_fill = 0;
    m_hasTail = false;
}

std::size_t CMySpeed::NextOutputSize(std::size_t inBytes) const {
    if (m_fill + inBytes < m_window.size()) return 0;
    return ((m_fill + inBytes - m_window.size()) / m_hopBytes + 1) * m_segmentBytes;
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
        const std::size_t shared = m_window.size() - m_hopBytes;
        const std::size_t readAgain = std::min(shared, read);
        read -= readAgain;
        m_fill = shared - readAgain;
        std::memmove(m_window.data(), m_window.data() + m_hopBytes, m_fill);
    }
    DitherHop();
    return written;
}

void CMySpeed::CutSegment(WritableByteSpan out) {
    WritableByteSpan segment = m_window;
    if (m_hasTail) {
        segment = segment.subspan(m_splicer.FindBestOffset(m_tail, m_window));
        m_splicer.CrossFade(m_tail, segment);
    }
    std::ranges::copy(segment.first(m_segmentBytes), out.begin());
    std::ranges::copy(segment.subspan(m_segmentBytes, m_tail.size()), m_tail.begin());
    m_hasTail = true;
    m_driftMs += m_driftPerSegmentMs;
}

// The hop is a whole number of frames, so it alternates between the two around the ideal one.
void CMySpeed::DitherHop() {
    const bool turns =
        m_isCatchingUp ? std::abs(m_driftMs) < kCaughtUpMs : m_driftMs > kStartCatchingUpMs;
    if (!turns) return;
    SetInputHop(m_driftPerSegmentMs > 0.0f ? m_hopBytes + m_frameBytes : m_hopBytes - m_frameBytes);
    m_isCatchingUp = !m_isCatchingUp;
}

}  // namespace sonavex
