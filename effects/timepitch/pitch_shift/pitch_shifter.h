#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/sample_queue.h"
#include "effects/timepitch/pitch_shift/my_speed.h"
#include "sonavex/result.h"

namespace sonavex {

/// Shifts the pitch of an interleaved stream by whole semitones: a resampler changes pitch and
/// duration together, and CMySpeed restores the duration. Output comes in segments of 15 ms, and
/// the last 32 ms stay inside; step 0 is a plain copy until another step has been used, since the
/// time-scale stage then holds audio. One object serves one thread at a time.
class CPitchShifter {
public:
    static constexpr int32_t kMaxStep = 6;

    /// Well formed, at a rate that the time-scale stage can work at.
    static bool Accepts(const AudioFormat& format);

    /// Starts a new stream with the step in force. A format that is not accepted is ignored, and
    /// until there is one, Process copies.
    void Initialize(const AudioFormat& format);
    /// E_FAIL beyond kMaxStep. The step in force changes nothing; a new one keeps the audio held
    /// and restarts only the resampler, whose few frames of history start again from silence.
    HRESULT SetParam(int32_t step);
    int32_t GetParam() const { return m_step; }
    /// Drops the audio held, apart from the resampler's few samples of history.
    void Reset();

    /// The preferred input in bytes: 32 ms, or the longest block shifted since Initialize.
    void GetBufferInfo(uint32_t& inBytes, uint32_t& inAlign) const;
    /// The room that such a block may need.
    void GetBlockSizes(uint32_t& outBytes, uint32_t& outAlign) const;
    /// An upper bound of the output for `inBytes`, whatever the state and the step.
    std::size_t OutputSizeBound(std::size_t inBytes) const;
    /// Exactly what Process would write for `inBytes` now.
    std::size_t NextOutputSize(std::size_t inBytes) const;

    /// Returns the bytes written. `out` must hold NextOutputSize, and may overlap `in`.
    std::size_t Process(ByteSpan in, WritableByteSpan out);
    /// For float streams: appends the result to a queue.
    void Process(std::span<const float> in, SampleQueue& out);

private:
    bool HasFormat() const { return m_format.nBlockAlign != 0; }
    bool IsShifting() const { return (m_step != 0 || m_speedHoldsAudio) && HasFormat(); }
    void Configure();
    void Retune();

    AudioFormat m_format{};
    int32_t m_step = 0;
    std::size_t m_blockBytes = 0;
    CPolyphaseResampler m_resampler;
    CMySpeed m_speed;
    bool m_speedHoldsAudio = false;
    std::vector<uint8_t> m_resampled;
};

}  // namespace sonavex
