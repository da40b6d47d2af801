#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/timepitch/pitch_shift_v2/pitch_shift_channel.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"

namespace sonavex {

/// Shifts all channels at once, and counts frames so that a drained stream is exactly as long as
/// its input. Its threads sleep between calls.
class CPitchShiftEngine {
public:
    /// Starts a new stream with the settings kept.
    void CreateChannels(uint32_t sampleRate, std::size_t channels);

    /// Any finite value is kept, and acts up to two octaves either way.
    void SetPitch(float semitones);
    void SetTransientPreservation(float amount);
    float GetSemitones() const { return m_semitones; }
    float GetTransientPreservation() const { return m_transientPreservation; }

    /// An empty block drains: it gives what is still owed, as far as the room goes.
    void Process(PlanarBlock& block);
    /// Needed after a drain, whose silence is still on its way.
    void Reset();

private:
    void Drain(PlanarBlock& block);

    float m_semitones = 0.0f;
    float m_transientPreservation = 0.5f;
    uint64_t m_framesIn = 0;
    uint64_t m_framesOut = 0;
    std::vector<std::unique_ptr<CPitchShiftChannel>> m_channels;
    OutputQueue m_output;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
