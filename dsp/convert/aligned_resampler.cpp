/*
 * Shifts a resampler's output by counting frames. Process drops the first frames of a stream and
 * moves their number from m_framesToDrop to m_framesHeld; Flush later pushes that many out with
 * silence. Retune leaves such a tail in m_finished, which the next Process or Finish writes first.
 * StartStream has to follow Configure, because the delay it reads belongs to the configured
 * resampler.
 */
#include "dsp/convert/aligned_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/scratch.h"

namespace sonavex {

bool AlignedResampler::Init(uint32_t channels, uint32_t inputRate, uint32_t outputRate,
                            uint32_t bits, bool isFloat) {
    m_channels = channels;
    m_bits = bits;
    m_isFloat = isFloat;
    m_finished.clear();
    const bool ready = Configure(inputRate, outputRate);
    StartStream();
    return ready;
}

void AlignedResampler::Retune(uint32_t inputRate, uint32_t outputRate) {
    if (inputRate == m_inputRate && outputRate == m_outputRate) return;
    // Must come before Configure, while the filters and both rates are still the old ones. Flush
    // appends, so the tails of several retunes in a row stay in order.
    Flush(m_finished);
    Configure(inputRate, outputRate);
    StartStream();
}

bool AlignedResampler::Configure(uint32_t inputRate, uint32_t outputRate) {
    m_inputRate = inputRate;
    m_outputRate = outputRate;
    m_resampler.SetInputFormat(m_channels, inputRate, m_bits, m_isFloat);
    m_resampler.SetOutputFormat(m_channels, outputRate, m_bits, m_isFloat);
    return m_resampler.Init();
}

void AlignedResampler::StartStream() {
    m_framesToDrop = static_cast<std::size_t>(std::lround(m_resampler.Delay()));
    m_framesHeld = 0;
}

void AlignedResampler::Restart() {
    m_resampler.Restart();
    StartStream();
}

std::size_t AlignedResampler::NextOutputSize(std::size_t inBytes) const {
    const std::size_t frames = m_resampler.NextOutputSize(inBytes) / FrameBytes();
    // Mirrors the arithmetic of Process and must change with it. The minimum keeps the unsigned
    // difference from wrapping: with 32 frames to drop, 100 frames give 68 and 20 give none.
    return m_finished.size() + (frames - std::min(frames, m_framesToDrop)) * FrameBytes();
}

std::size_t AlignedResampler::Process(ByteSpan in, WritableByteSpan out) {
    const std::size_t finishedBytes = m_finished.size();
    std::ranges::copy(m_finished, out.begin());
    m_finished.clear();

    // The resampler writes to scratch because its block includes the frames to be dropped, for
    // which `out` need not have room.
    const WritableByteSpan room = Scratch(m_scratch, m_resampler.NextOutputSize(in.size()));
    const std::size_t frames = m_resampler.Process(in, room) / FrameBytes();
    const std::size_t dropped = std::min(frames, m_framesToDrop);
    // The drop may span blocks. With 32 to drop and 20 frames a block, the first block gives
    // nothing and leaves 12; the second drops those and gives 8.
    m_framesToDrop -= dropped;
    m_framesHeld += dropped;
    const std::size_t bytes = (frames - dropped) * FrameBytes();
    std::memcpy(out.data() + finishedBytes, room.data() + dropped * FrameBytes(), bytes);
    return finishedBytes + bytes;
}

std::size_t AlignedResampler::FinishSize() const {
    // Counts the frames really dropped, so a stream that ends after 20 of 32 gives back 20.
    return m_finished.size() + m_framesHeld * FrameBytes();
}

std::size_t AlignedResampler::Finish(WritableByteSpan out) {
    Flush(m_finished);
    const std::size_t bytes = m_finished.size();
    std::ranges::copy(m_finished, out.begin());
    m_finished.clear();
    StartStream();
    return bytes;
}

void AlignedResampler::Flush(std::vector<uint8_t>& out) {
    if (m_framesHeld == 0) return;
    const std::size_t frameBytes = FrameBytes();
    // Silence of unsigned 8-bit samples lies at the middle of their range.
    const uint8_t silence = m_bits == 8 && !m_isFloat ? 0x80 : 0x00;
    // Roughly the input that yields the held frames, plus a margin: 32 frames from 44100 to 48000
    // need 29 + 4 = 33. The loop doubles it until the resampler promises enough.
    std::size_t silentFrames = m_framesHeld * m_inputRate / m_outputRate + 4;
    while (m_resampler.NextOutputSize(silentFrames * frameBytes) < m_framesHeld * frameBytes)
        silentFrames *= 2;
    std::vector<uint8_t> zeros(silentFrames * frameBytes, silence);
    std::vector<uint8_t> pushed(m_resampler.NextOutputSize(zeros.size()));
    m_resampler.Process(zeros, pushed);
    // Only the held frames belong to the stream; what the silence produced beyond them is
    // discarded.
    out.insert(out.end(), pushed.begin(),
               pushed.begin() + static_cast<std::ptrdiff_t>(m_framesHeld * frameBytes));
    m_framesHeld = 0;
}

}  // namespace sonavex
