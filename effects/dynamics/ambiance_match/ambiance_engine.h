#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft/transform.h"
#include "dsp/sample_queue.h"
#include "effects/dynamics/ambiance_match/frame_store.h"
#include "effects/dynamics/ambiance_match/learning.h"
#include "effects/dynamics/ambiance_match/noise_filler.h"
#include "effects/dynamics/ambiance_match/overlap_mixer.h"
#include "effects/dynamics/ambiance_match/profile.h"
#include "effects/dynamics/ambiance_match/tone_bank.h"

namespace sonavex::ambiance {

/// Learns the ambience of one channel, once, and then fills a programme with it or generates it.
/// The output lines up with the input but comes in whole hops, up to a frame late; the first hop of
/// a pass fades in.
class CAmbianceEngine {
public:
    enum class Mode { kLearn, kFill, kGenerate };

    explicit CAmbianceEngine(uint32_t rateHz);

    /// Into or out of learning, drops the audio that is held back; between filling and generating,
    /// keeps it.
    void SetMode(Mode mode);
    void SetGain(float gainDb);

    /// Where a learning pass is recorded.
    FrameStore& Store() { return m_store; }
    const Profile& ExportProfile() const { return m_profile; }
    void ImportProfile(Profile profile) { m_profile = std::move(profile); }

    /// What Process will write for so much input, and with `draining` what Drain adds to that.
    std::size_t OutputFrames(std::size_t inputFrames, bool draining) const;
    /// Returns the frames written, which are clipped; none when learning. `out` may be `in`.
    std::size_t Process(std::span<const float> in, std::span<float> out);
    /// Writes the audio that is held back, unclipped. Finish must follow.
    void Drain(std::span<float> out);
    /// Ends the pass, and with it any learning. False when the temporary files have failed, in
    /// which case nothing is learnt.
    bool Finish();

private:
    void TransformFrame();
    void SynthesiseFrame(std::span<float> hop);
    bool CompleteLearning();
    void ClearStream();

    uint32_t m_rateHz;
    Mode m_mode = Mode::kFill;
    float m_gain = 1.0f;
    Profile m_profile;

    SampleQueue m_input;
    std::vector<float> m_window;
    float m_windowGain;  // makes up for the window in the amplitudes of tones
    Dft m_programme{kFrameLength};
    Dft m_fill{kFrameLength};
    numeric::AlignedVector<float> m_programmeFrame;
    numeric::AlignedVector<float> m_fillFrame;

    FrameAnalyser m_analyser;
    FrameStore m_store;
    NoiseFiller m_filler;
    OverlapMixer m_mixer;
    ToneBank m_tones;
};

}  // namespace sonavex::ambiance
