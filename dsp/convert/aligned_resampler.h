#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/pcm.h"

namespace sonavex {

/// A polyphase resampler whose output is on time: the filters' delay is dropped from the start of
/// a stream and given at its end, so that a stream of n frames comes out as n × output rate /
/// input rate frames, the last ones included. A new ratio mid-stream first finishes what the old
/// one holds, and gives it before the next block's output.
class AlignedResampler {
public:
    /// Starts a stream. False where CPolyphaseResampler::Init is.
    bool Init(uint32_t channels, uint32_t inputRate, uint32_t outputRate, uint32_t bits,
              bool isFloat);
    /// Keeps the stream going at a new ratio.
    void Retune(uint32_t inputRate, uint32_t outputRate);
    /// The next stream starts here: what the filters hold of the last one comes out in place of
    /// its own delay, and is dropped with it.
    void StartStream();
    /// The next stream starts as on a new resampler, with nothing of the last one in its filters.
    void Restart();

    /// Exactly what Process would write for `inBytes` now.
    std::size_t NextOutputSize(std::size_t inBytes) const;
    /// Returns the bytes written. `out` must hold NextOutputSize and may not overlap `in`.
    std::size_t Process(ByteSpan in, WritableByteSpan out);

    /// Exactly what Finish would write.
    std::size_t FinishSize() const;
    /// Writes the rest of the stream, and starts the next.
    std::size_t Finish(WritableByteSpan out);

private:
    bool Configure(uint32_t inputRate, uint32_t outputRate);
    std::size_t FrameBytes() const { return std::size_t{m_channels} * ((m_bits + 7) / 8); }
    /// What the filters still hold, pushed out with silence.
    void Flush(std::vector<uint8_t>& out);

    CPolyphaseResampler m_resampler;
    uint32_t m_channels = 0;
    uint32_t m_bits = 16;
    bool m_isFloat = false;
    uint32_t m_inputRate = 1;
    uint32_t m_outputRate = 1;
    std::size_t m_framesToDrop = 0;
    std::size_t m_framesHeld = 0;     ///< As many as were dropped.
    std::vector<uint8_t> m_finished;  ///< Of an earlier ratio, given before anything else.
    std::vector<uint8_t> m_scratch;
};

}  // namespace sonavex
