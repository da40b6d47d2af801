#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/recent_frames.h"
#include "framework/planar_effect.h"

namespace soundtouch {
class SoundTouch;
}

namespace sonavex {

/// Changes tempo, playback rate and pitch independently, through SoundTouch. What does not fit the
/// host's room stays in the processor for later calls.
class FxAudioTailor final : public PlanarEffect {
public:
    FxAudioTailor();
    ~FxAudioTailor() override;

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    /// The processor works on interleaved samples, so these go to it directly.
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {6720, 20160}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    HRESULT SetAmount(uint32_t index, double amount);
    void Put(ByteSpan interleaved);
    /// Returns the frames written.
    std::size_t Receive(WritableByteSpan interleaved);
    /// Ends the stream at the length that its input and the factors give.
    void Flush();
    void StartAfterEnd();
    void StartCounting();
    void UpdateDelay();
    void DropLateStart();
    void PutSilence();

    bool m_flushPending = false;
    double m_pitchSemitones = 0.0;
    double m_tempo = 1.0;
    double m_rate = 1.0;
    std::unique_ptr<soundtouch::SoundTouch> m_processor;
    std::vector<uint8_t> m_interleaved;
    /// The settings that the processor has been given.
    struct Settings {
        double pitchSemitones = 0.0;
        double tempo = 1.0;
        double rate = 1.0;
    };
    Settings m_inForce;
    double m_transposerRate = 0.0;
    double m_transposerDelay = 0.0;
    double m_delayFrames = 0.0;

    /// What the processor is to give for the input so far, counting the late start that is
    /// dropped, and what it has given.
    double m_dueFrames = 0.0;
    uint64_t m_takenFrames = 0;
    std::size_t m_framesToDrop = 0;
    std::size_t m_endingFrames = 0;  ///< Of a stream that has ended, still to be taken.
    bool m_streamStarting = true;
    bool m_hasEnded = false;  ///< Until what it gave has been taken.
    RecentFrames m_recent;    ///< For the stream's end to mirror.
    std::vector<float> m_mirrored;
};

}  // namespace sonavex
