/*
 * Interleaves planar channels into one buffer, downmixes it in place and hands the mono front of
 * that buffer to the caller, whose edits CopyToChannels then spreads. Convert must therefore come
 * first, with as many channels as the constructor's format has.
 */
#include "dsp/convert/preview_converter.h"

#include <algorithm>

namespace sonavex {

CPreviewConverter::CPreviewConverter(const AudioFormat& format) {
    m_converter.SetInputFormat(format);
    m_converter.SetOutputFormat(FloatFormat(format.nSamplesPerSec, 1));
}

std::span<float> CPreviewConverter::Convert(std::size_t frames,
                                            std::span<const float* const> channels) {
    // The buffer only grows, so a shorter block leaves older samples behind the mono part.
    m_buffer.resize(std::max(m_buffer.size(), frames * std::max<std::size_t>(channels.size(), 2)));
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t i = 0; i < frames; ++i) m_buffer[i * channels.size() + c] = channels[c][i];
    }
    const std::span<float> mono = std::span(m_buffer).first(frames);
    m_converter.Process(AsBytes(std::span(m_buffer).first(frames * channels.size())),
                        AsWritableBytes(mono));
    return mono;
}

void CPreviewConverter::CopyToChannels(std::size_t frames, std::span<float* const> channels) const {
    for (float* channel : channels) std::copy_n(m_buffer.begin(), frames, channel);
}

}  // namespace sonavex
