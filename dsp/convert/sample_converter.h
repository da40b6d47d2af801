#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/pcm.h"

namespace sonavex {

/// Changes the sample width of interleaved blocks. It keeps no history.
///
/// Integers are widened and narrowed by shifting. Floats are clamped, scaled by the largest
/// positive value of the width and truncated, so 0.0 becomes 127 in 8 bits; a NaN becomes silence.
class CSampleConverter {
public:
    void SetInput(uint32_t rate, uint32_t bits, uint32_t channels, bool isFloat);
    /// A width outside 8..32 is ignored.
    void SetOutputBits(uint32_t bits, bool isFloat);

    uint32_t SampleRate() const { return m_sampleRate; }

    /// Converts the whole frames of `src` and returns the output bytes that all of `src` stands
    /// for. Between equal representations it writes nothing and returns src.size(). `dst` may be
    /// `src` unless the samples grow.
    std::size_t Convert(ByteSpan src, uint8_t* dst) const;

private:
    uint32_t m_inputBits = 16;
    uint32_t m_channels = 2;
    uint32_t m_sampleRate = 48000;
    uint32_t m_outputBits = 16;
    bool m_inputIsFloat = false;
    bool m_outputIsFloat = false;
};

}  // namespace sonavex
