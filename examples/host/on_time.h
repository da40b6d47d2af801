#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "driver/audio_stream.h"

namespace sonavex::host {

/// Puts an effect's output back on time: the input goes in followed by as many frames of silence
/// as the effect's delay, which push out what it holds back, and the output loses as many frames at
/// its start, which came before the stream.
class OnTime final : public Source, public Sink {
public:
    OnTime(Source& input, Sink& output, std::size_t delayFrames)
        : m_input(input), m_output(output), m_delayFrames(delayFrames) {}

    const AudioFormat& Format() const override { return m_input.Format(); }
    std::size_t Frames() const override { return m_input.Frames() + m_delayFrames; }

    void Read(std::size_t first, std::span<uint8_t> block) override {
        const AudioFormat& format = m_input.Format();
        const std::size_t held = std::min(block.size() / format.nBlockAlign,
                                          m_input.Frames() - std::min(first, m_input.Frames()));
        if (held > 0) m_input.Read(first, block.first(held * format.nBlockAlign));
        // 8-bit PCM is unsigned, and its silence lies in the middle.
        const uint8_t silence = !IsFloatFormat(format) && format.wBitsPerSample == 8 ? 0x80 : 0;
        std::ranges::fill(block.subspan(held * format.nBlockAlign), silence);
    }

    void Write(const AudioFormat& format, std::span<const uint8_t> block) override {
        const std::size_t dropped =
            std::min(m_stillEarly, block.size() / format.nBlockAlign) * format.nBlockAlign;
        m_stillEarly -= dropped / format.nBlockAlign;
        m_output.Write(format, block.subspan(dropped));
    }

private:
    Source& m_input;
    Sink& m_output;
    std::size_t m_delayFrames;
    std::size_t m_stillEarly = m_delayFrames;
};

}  // namespace sonavex::host
