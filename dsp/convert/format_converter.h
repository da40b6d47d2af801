#pragma once

#include <cstddef>
#include <memory>

#include "dsp/pcm.h"
#include "sonavex/audio_format.h"

namespace sonavex {

/// Converts one interleaved stream between two formats: sample width, channel count and rate.
/// Setting either format starts a new stream. The rate stage is never flushed, and integer samples
/// may lose one step even between equal formats.
class FormatConverter {
public:
    FormatConverter();
    FormatConverter(FormatConverter&&) noexcept;
    FormatConverter& operator=(FormatConverter&&) noexcept;
    ~FormatConverter();

    /// Also makes it the output format. Both setters recompute the output's block align, and
    /// answer false with nothing changed for a format that is not well formed.
    bool SetInputFormat(const AudioFormat& format);
    /// Needs an input format first.
    bool SetOutputFormat(const AudioFormat& format);

    const AudioFormat& InputFormat() const { return m_input; }
    const AudioFormat& OutputFormat() const { return m_output; }

    /// The output that `inBytes` stand for on average, in whole frames: the least room to offer.
    std::size_t AverageOutputSize(std::size_t inBytes) const;

    /// Converts the whole frames of `src` and returns the bytes written. Resampled frames beyond
    /// the room stay for a later call. `dst` may be `src`.
    std::size_t Process(ByteSpan src, WritableByteSpan dst);

private:
    class State;
    class StateUpmix;
    class StateDownmix;

    bool Configure(const AudioFormat& input, AudioFormat output);

    std::unique_ptr<State> m_state;
    AudioFormat m_input{};
    AudioFormat m_output{};
};

}  // namespace sonavex
