#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/pcm.h"
#include "effects/timepitch/pitch_shift/segment_splicer.h"
#include "sonavex/result.h"

namespace sonavex {

/// Changes the duration of an interleaved stream without its pitch, in the stream's own samples.
/// Every 15 ms of output are cut from a window of 32 ms, where they best continue the last cut.
/// There is no flush. Sizes are in bytes.
class CMySpeed {
public:
    /// Starts a stream in a well-formed format, at the ratio in force.
    void Init(const AudioFormat& format);
    /// Output length over input length. E_FAIL outside 0.5..2.
    HRESULT SetRatio(float ratio);
    /// Drops the audio held, and keeps the ratio and its rounding state.
    void Reset();

    std::size_t SegmentSize() const { return m_segmentBytes; }
    /// Exactly what Process would write for `inBytes` now.
    std::size_t NextOutputSize(std::size_t inBytes) const;
    /// Returns the bytes written, a whole number of segments. `out` may not overlap `in`.
    std::size_t Process(ByteSpan in, WritableByteSpan out);

private:
    void SetInputHop(std::size_t hopBytes);
    void CutSegment(WritableByteSpan out);
    void DitherHop();

    std::size_t m_frameBytes = 0;
    std::size_t m_bytesPerSecond = 0;
    std::size_t m_segmentBytes = 0;
    std::size_t m_hopBytes = 0;
    float m_requestedRatio = 1.0f;
    float m_actualRatio = 1.0f;

    SegmentSplicer m_splicer;
    std::vector<uint8_t> m_window;
    std::size_t m_fill = 0;
    std::vector<uint8_t> m_tail;  // what followed the last segment
    bool m_hasTail = false;

    float m_driftPerSegmentMs = 0.0f;  // how far the hop falls short of the ideal one
    float m_driftMs = 0.0f;
    bool m_isCatchingUp = false;
};

}  // namespace sonavex
