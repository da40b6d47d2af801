#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/pcm.h"
#include "effects/timepitch/pitch_shift/dithered_hop.h"
#include "effects/timepitch/pitch_shift/segment_splicer.h"
#include "sonavex/result.h"

namespace sonavex {

/// Changes the duration of an interleaved stream without its pitch, in the stream's own samples.
/// Every 15 ms of output are cut from a window of 32 ms, where they best continue the last cut.
/// There is no flush. Sizes are in bytes.
class CMySpeed {
public:
    /// Below it a window holds so few frames that at the lowest ratio the hop outgrows it, and
    /// what one window hands on to the next no longer exists.
    static constexpr uint32_t kLowestRate = 167;

    /// Starts a stream in a well-formed format, at a ratio of 1.
    void Init(const AudioFormat& format);
    /// Output length over input length. E_FAIL outside 0.5..2.
    HRESULT SetRatio(float ratio);
    /// Drops the audio held, and keeps the ratio and its rounding state.
    void Reset();
    /// Drops the audio held and the rounding state, as Init does, and keeps the ratio.
    void StartStream();

    std::size_t SegmentSize() const { return m_segmentBytes; }
    /// Exactly what Process would write for `inBytes` now.
    std::size_t NextOutputSize(std::size_t inBytes) const;
    /// Returns the bytes written, a whole number of segments. `out` may not overlap `in`.
    std::size_t Process(ByteSpan in, WritableByteSpan out);

private:
    void CutSegment(WritableByteSpan out);

    AudioFormat m_format{};
    std::size_t m_segmentBytes = 0;
    float m_ratio = 1.0f;
    DitheredHop m_hop;

    SegmentSplicer m_splicer;
    std::vector<uint8_t> m_window;
    std::size_t m_fill = 0;
    std::vector<uint8_t> m_tail;  // what followed the last segment
    bool m_hasTail = false;
};

}  // namespace sonavex
