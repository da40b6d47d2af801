#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "effects/timepitch/common/real_time_stretcher.h"
#include "effects/timepitch/pitch_shift_v2/fast_sinc_resampler.h"
#include "effects/timepitch/pitch_shift_v2/harmonic_percussive_splitter.h"
#include "effects/timepitch/pitch_shift_v2/wsola_stretcher.h"

namespace sonavex {

/// Shifts the pitch of one channel. Its harmonic part goes through a phase vocoder, which would
/// smear attacks; its percussive part is meanwhile stretched in the time domain and resampled.
class CPitchShiftChannel {
public:
    /// Longer input is worked off in pieces of this length.
    static constexpr std::size_t kBlockFrames = 4096;

    explicit CPitchShiftChannel(uint32_t sampleRate);

    void SetPitchScale(double scale);
    void SetTransientPreservation(float amount) { m_splitter.SetTransientPreservation(amount); }
    void Process(std::span<const float> in, SampleQueue& out);
    void Reset();

private:
    void ShiftHarmonic();
    void ShiftPercussive();
    void Recombine(SampleQueue& out);

    CHarmonicPercussiveSplitter m_splitter;
    SampleQueue m_harmonic;
    SampleQueue m_percussive;

    RealTimeStretcher m_stretcher;
    CWsolaStretcher m_wsola;
    SampleQueue m_stretchedPercussive;
    FastSincResampler m_resampler;
    SampleQueue m_shiftedPercussive;

    ChannelWorkers m_pathWorkers;
};

}  // namespace sonavex
