#pragma once

#include <cstddef>
#include <vector>

#include "dsp/sample_queue.h"
#include "framework/builtin/generator/signal_generator.h"
#include "framework/builtin/reverse.h"

namespace sonavex {

/// Plays mono or stereo PCM at a speed that changes from block to block, as when scrubbing: a
/// block's speed is its length over the room offered for it, and the change is a glide. The stream
/// starts from standstill and runs one block late.
class CSpeedRamp {
public:
    HRESULT SetInputType(const AudioFormat& format);

    void SetReverse(bool reverse) { m_reverses = reverse; }
    /// The next call ignores its input, brings the held block to a standstill and clears the
    /// module.
    void SetEndOfStream(bool end) { m_ends = end; }

    /// Block and room may each be two seconds at most. What does not fit follows in later calls,
    /// empty ones too.
    BlockResult Process(ByteSpan in, WritableByteSpan out);

private:
    using Block = std::vector<float>;

    void TakeBlock(ByteSpan in, std::size_t roomFrames);
    void FinishStream();
    /// Reads `source` at a speed that moves linearly between the two given, until it is used up.
    void Read(const Block& source, double firstSpeed, double lastSpeed, Block& result) const;
    void SmoothSeam(Block& earlier, Block& later) const;
    void ReleaseHeldBlock(bool isLast);
    void Fade(WritableByteSpan bytes, CSignalGenerator::Fade gains);

    AudioFormat m_format{};
    bool m_reverses = false;
    bool m_ends = false;
    CReverse m_reverse;
    CSignalGenerator m_fade{CSignalGenerator::Mode::kFade};

    double m_previousRatio = 0.0;
    bool m_heldIsFirst = false;
    Block m_held;
    Block m_current;
    Block m_work;
    std::vector<uint8_t> m_reversed;
    BasicSampleQueue<uint8_t> m_output;
};

}  // namespace sonavex
