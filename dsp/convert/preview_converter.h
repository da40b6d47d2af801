#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/convert/format_converter.h"

namespace sonavex {

/// Folds planar float blocks to mono with the format converter's matrix, and writes the mono
/// signal back to every channel.
class CPreviewConverter {
public:
    /// `format` is 32-bit float.
    explicit CPreviewConverter(const AudioFormat& format);

    /// Returns the mono samples, which the caller may change before CopyToChannels.
    std::span<float> Convert(std::size_t frames, std::span<const float* const> channels);
    void CopyToChannels(std::size_t frames, std::span<float* const> channels) const;

private:
    FormatConverter m_converter;
    std::vector<float> m_buffer;
};

}  // namespace sonavex
