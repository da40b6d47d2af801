#pragma once

#include <cstdint>

#include "framework/builtin/generator/noise_sources.h"
#include "framework/effect_engine.h"

namespace sonavex {

/// Makes an interleaved signal of a set length, or fades its input over one.
class CSignalGenerator {
public:
    enum class Mode : uint32_t { kSilence, kWhiteNoise, kFade, kPinkNoise, kRandomWalk, kDualTone };

    /// Seeds the noise from the clock.
    explicit CSignalGenerator(Mode mode);

    void Initialize(const AudioFormat& format);
    const AudioFormat& Format() const { return m_format; }
    /// Starts the signal again.
    void Reset();

    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode);

    /// Also starts the count anew. A negative or non-finite duration is not taken.
    void SetDuration(float seconds);
    float Duration() const { return m_duration; }

    /// The key of a dual tone: 0..15 for 1-9, 0, A-D, # and *.
    void SetToneDigit(uint32_t digit) { m_toneDigit = digit; }
    uint32_t ToneDigit() const { return m_toneDigit; }

    struct Fade {
        uint32_t startPercent = 0;
        uint32_t endPercent = 0;
    };
    Fade& FadeGains() { return m_fade; }
    /// Also starts the count anew.
    void SetLength(uint64_t bytes) { m_total = m_remaining = bytes; }
    uint64_t Length() const { return m_total; }

    /// Fills as much of `out` as is left of the signal; only the fade reads `in`, and takes all of
    /// it even past its end. S_FALSE with no bytes once the signal is complete.
    BlockResult Generate(ByteSpan in, WritableByteSpan out);

private:
    BlockResult Render(ByteSpan in, WritableByteSpan out);
    void FillWhiteNoise(WritableByteSpan out);
    template <typename Codec>
    void FillColouredNoise(uint8_t* out, std::size_t frames);
    BlockResult ApplyFade(ByteSpan in, WritableByteSpan out) const;
    BlockResult FillDualTone(WritableByteSpan out) const;

    Mode m_mode;
    AudioFormat m_format{};
    float m_duration = 0.0f;
    uint64_t m_total = 0;
    uint64_t m_remaining = 0;
    Fade m_fade;
    uint32_t m_toneDigit = 0;
    Random15 m_random;
    CPinkNoise m_pinkNoise;
    RandomWalk m_randomWalk;
};

}  // namespace sonavex
