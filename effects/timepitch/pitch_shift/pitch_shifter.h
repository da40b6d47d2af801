#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/convert/aligned_resampler.h"
#include "dsp/recent_frames.h"
#include "dsp/sample_queue.h"
#include "effects/timepitch/pitch_shift/my_speed.h"
#include "sonavex/result.h"

namespace sonavex {

/// Shifts the pitch of an interleaved stream by whole semitones: a resampler changes pitch and
/// duration together, and CMySpeed restores the duration. The output is on time and comes in
/// segments of 15 ms; the last few tens of milliseconds stay inside until Finish. Step 0 is a plain
/// copy until another step has been used, since the time-scale stage then holds audio. One object
/// serves one thread at a time.
class CPitchShifter {
public:
    static constexpr int32_t kMaxStep = 6;

    /// Well formed, at a rate that the time-scale stage can work at.
    static bool Accepts(const AudioFormat& format);

    /// Starts a new stream with the step in force. A format that is not accepted is ignored, and
    /// until there is one, Process copies.
    void Initialize(const AudioFormat& format);
    /// E_FAIL beyond kMaxStep. The step in force changes nothing; a new one keeps the audio held,
    /// and the resampler first finishes the old step.
    HRESULT SetParam(int32_t step);
    int32_t GetParam() const { return m_step; }
    /// Drops the audio held, apart from the resampler's few samples of history.
    void Reset();
    /// What ending a stream gives back. `whole` is false when the stages gave less than they held,
    /// which no step is known to do; the stream is then that much shorter than its input.
    struct Ending {
        ByteSpan audio;
        bool whole;
    };
    /// Ends the stream: returns what is held, so that the stream comes out exactly as long as it
    /// went in, and starts the next. The audio lasts until the next Finish or Initialize, and
    /// takes no allocation: its room is made when the format is set.
    Ending Finish();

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
    std::size_t Shift(ByteSpan in, WritableByteSpan out);
    void StartStream();

    AudioFormat m_format{};
    int32_t m_step = 0;
    std::size_t m_blockBytes = 0;
    AlignedResampler m_resampler;
    CMySpeed m_speed;
    bool m_speedHoldsAudio = false;
    std::vector<uint8_t> m_resampled;
    BasicRecentFrames<uint8_t> m_recent;  ///< For the stream's end to mirror.
    std::size_t m_owedBytes = 0;          ///< Taken while shifting and not given yet.
    std::size_t m_longestShiftedBytes = 0;
    std::size_t m_mirroredChunkBytes = 0;
    std::vector<uint8_t> m_mirrored;  ///< One chunk of the mirrored end
    std::vector<uint8_t> m_finished;  ///< Room for all that a stream's end can give
};

}  // namespace sonavex
