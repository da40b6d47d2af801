#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/pcm.h"

namespace sonavex {

/// The rate stage of the format converter: resamples one interleaved stream, block by block.
class Resampler2 {
public:
    virtual ~Resampler2() = default;

    virtual void SetInput(uint32_t channels, uint32_t rate, uint32_t bits, bool isFloat) = 0;
    /// `channels` is the input's again.
    virtual void SetOutput(uint32_t channels, uint32_t rate, uint32_t bits, bool isFloat) = 0;
    /// Puts the two formats into force.
    virtual void Init() = 0;

    /// Returns the bytes written. Resampled frames that do not fit stay for a later call; at equal
    /// rates all must fit. `dst` may be `src`. Integers pass through float even at equal rates,
    /// and may lose one step.
    virtual std::size_t Process(ByteSpan src, WritableByteSpan dst) = 0;
};

std::unique_ptr<Resampler2> CreateFastResampler();

}  // namespace sonavex
