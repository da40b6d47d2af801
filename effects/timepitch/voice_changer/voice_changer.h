#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/planar_buffer.h"
#include "dsp/recent_frames.h"
#include "effects/timepitch/common/real_time_stretcher.h"
#include "effects/timepitch/voice_changer/channel_chain.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Turns a voice into another through three switched stages: semitone shift, fine pitch and robot.
/// The fine pitch is the morpher's work, unless it is the only stage: then a stretcher does it for
/// all channels together. The block after the last-process switch also pushes out what the
/// engines hold, so that a stream comes out whole and as long as it went in.
class VoiceChanger final : public PlanarEffect {
public:
    VoiceChanger();

    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void SetStep(int32_t step);
    HRESULT SetFineSemitones(float semitones);
    HRESULT SetFormantAmount(float amount);
    void SetPreset(int32_t preset);
    void SetMono(bool mono);
    std::unique_ptr<RealTimeStretcher> MakeStretcher(bool mono) const;
    void GrowQueues();
    void GrowQueues(RealTimeStretcher& stretcher);
    void ApplyPitch();

    /// The switches that decide which engines run.
    struct Route {
        bool semitoneShift = false;
        bool finePitch = false;
        bool robot = false;
        bool mono = false;
        bool operator==(const Route&) const = default;
        bool UsesStretcher() const { return finePitch && !semitoneShift && !robot; }
    };

    Route RequestedRoute() const { return {m_semitoneShiftOn, m_finePitchOn, m_robotOn, m_mono}; }
    void TakeRequestedRoute();
    void RunChains(const PlanarBlock& block);
    void FlushChains();
    /// Runs the block of the stream's end through the engines of the route in force.
    void RunFlushBlock();
    std::size_t MostFlushBlocks() const;
    void AlignChannels(std::size_t frames);

    bool m_semitoneShiftOn = false;
    bool m_finePitchOn = false;
    bool m_robotOn = false;
    bool m_lastProcess = false;
    bool m_mono = false;
    Route m_route;  ///< In force; a new one takes over at the next block.
    int32_t m_step = 0;
    int32_t m_preset = 0;
    float m_formantAmount;
    float m_fineSemitones = 0.0f;
    float m_morphSemitones = 0.0f;  ///< The same, except that presets leave the morphers at 0.

    std::unique_ptr<RealTimeStretcher> m_stretcher;
    /// For the other channel count, made when a new mono value asks for it and swapped in with the
    /// route, so that processing builds none.
    std::unique_ptr<RealTimeStretcher> m_otherStretcher;
    std::vector<voice::ChannelChain> m_chains;
    ChannelWorkers m_workers;
    OutputQueue m_output;
    std::size_t m_roomFrames = 0;
    MultiChannelBuffer m_flushBlock;
    std::vector<RecentFrames> m_recent;  ///< Per channel, for the stream's end to mirror.
    /// Frames taken from the host less those given to it; a shifted stream can run slightly ahead.
    int64_t m_owedFrames = 0;
};

}  // namespace sonavex
