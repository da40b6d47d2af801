#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "dsp/sample_queue.h"

namespace sonavex {

/// Resamples one interleaved stream by a rational ratio L / M, keeping its channels and width.
///
/// With L and M up to 321 an exact Kaiser-windowed polyphase FIR does the work (24-bit samples at
/// 16-bit precision); larger terms use four-point Lagrange interpolation, behind an anti-alias
/// filter when the rate falls. A rising rate also passes an anti-imaging filter. The output is
/// late by the filters' group delay (see Delay), there is no flush, and block sizes do not change
/// the result.
class CPolyphaseResampler {
public:
    /// More than 8 channels count as 2, and a width above 32 bits as 16. Both sides must be given
    /// the same channels and width. Call Init afterwards.
    void SetInputFormat(uint32_t channels, uint32_t rate, uint32_t bits, bool isFloat);
    void SetOutputFormat(uint32_t channels, uint32_t rate, uint32_t bits, bool isFloat);

    /// Designs the filters and clears their history. False for a rate, width or channel count of
    /// 0, after which Process gives nothing.
    bool Init();
    /// Sets both formats to float and initialises.
    bool InitFloat(uint32_t channels, uint32_t inputRate, uint32_t outputRate);
    /// Forgets the stream so far, keeping the filters: what follows comes out as after Init.
    /// Allocates nothing.
    void Clear();

    /// An upper bound of the output for `inBytes`, whatever the state.
    std::size_t OutputSizeBound(std::size_t inBytes) const;
    /// Exactly what Process would write for `inBytes` now.
    std::size_t NextOutputSize(std::size_t inBytes) const;

    /// Returns the bytes written. `dst` must hold NextOutputSize, and may overlap `src` only when
    /// the rates are equal.
    std::size_t Process(ByteSpan src, WritableByteSpan dst);
    /// For float streams: appends the result to a queue.
    void Process(std::span<const float> src, SampleQueue& dst);

    /// How late the output comes after Init, in output frames: the group delay of the filters,
    /// which are all linear-phase. 0 before Init.
    double Delay() const { return m_delayFrames; }

    std::string Describe() const;

private:
    enum class Path { kNone, kCopy, kPolyphase, kInterpolating };

    /// One channel's recent samples, followed by the chunk being worked on.
    class DelayLine {
    public:
        void Reset(std::size_t history, float rest) {
            m_samples.assign(m_history = history, rest);
            m_count = 0;
        }
        /// Retires the previous chunk and gives room for the next.
        std::span<float> NextChunk(std::size_t count);
        std::span<const float> View() const {
            return std::span(m_samples).first(m_history + m_count);
        }

    private:
        std::vector<float> m_samples;
        std::size_t m_history = 0;
        std::size_t m_count = 0;
    };

    struct Channel {
        DelayLine preFilter;
        DelayLine kernel;
        DelayLine postFilter;
    };

    void SetSampleLayout(uint32_t channels, uint32_t bits, bool isFloat);
    bool DesignFilter();
    void ClearHistory(bool isPolyphase);
    double DelayOfFilters(bool isPolyphase) const;
    std::size_t FrameBytes() const { return std::size_t{m_channelCount} * m_bytesPerSample; }
    std::size_t NextOutputFrames(std::size_t inFrames) const;

    template <typename Codec>
    std::size_t ProcessChunk(const uint8_t* src, std::size_t frames, uint8_t* dst);
    void RunPolyphase(std::span<const float> line, std::span<float> out) const;
    void RunInterpolation(std::span<const float> line, std::span<float> out) const;

    uint32_t m_inputRate = 1;
    uint32_t m_outputRate = 1;
    uint32_t m_channelCount = 2;
    uint32_t m_bytesPerSample = 2;
    bool m_isFloat = true;

    Path m_path = Path::kNone;
    int64_t m_up = 1;
    int64_t m_down = 1;
    /// When the next output frame is due, in steps of 1 / L input frames from the start of the next
    /// block.
    int64_t m_due = 0;
    /// The whole input frames of the interpolating path's `m_due`. They survive Init.
    int64_t m_keptPosition = 0;

    double m_delayFrames = 0.0;

    std::vector<float> m_phaseTaps;  // per phase, oldest sample's tap first
    std::size_t m_tapsPerPhase = 0;
    std::size_t m_prototypeTaps = 0;
    std::vector<float> m_preFilterTaps;
    std::vector<float> m_postFilterTaps;
    std::array<Channel, kMaxChannels> m_channels;
    std::vector<float> m_work;
};

}  // namespace sonavex
