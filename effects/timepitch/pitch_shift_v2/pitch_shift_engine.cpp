/*
 * Runs each channel on its own worker and collects the results in a queue that Process delivers
 * from. The channels give their output late, so the counts of frames in and out tell how much a
 * drain still owes. Empty blocks push silence through until that is paid, and then the engine
 * resets itself.
 */
#include "effects/timepitch/pitch_shift_v2/pitch_shift_engine.h"

#include <algorithm>
#include <array>

#include "effects/timepitch/common/semitones.h"

namespace sonavex {
namespace {

constexpr float kMaxSemitones = 24.0f;
constexpr std::array<float, CPitchShiftChannel::kBlockFrames> kSilence{};

}  // namespace

void CPitchShiftEngine::CreateChannels(uint32_t sampleRate, std::size_t channels) {
    m_channels.clear();
    for (std::size_t c = 0; c < channels; ++c)
        m_channels.push_back(std::make_unique<CPitchShiftChannel>(sampleRate));
    m_output.SetChannels(channels);
    m_workers.SetChannels(channels);
    m_framesIn = m_framesOut = 0;
    // New channels know nothing of settings made earlier, perhaps before any channel existed, so
    // they are passed on here.
    SetPitch(m_semitones);
    SetTransientPreservation(m_transientPreservation);
}

void CPitchShiftEngine::SetPitch(float semitones) {
    m_semitones = semitones;
    // A setting of 30 semitones is reported back as 30 but acts as 24, a scale of 4.
    const double scale = SemitonesToRatio(std::clamp(semitones, -kMaxSemitones, kMaxSemitones));
    for (const auto& channel : m_channels) channel->SetPitchScale(scale);
}

void CPitchShiftEngine::SetTransientPreservation(float amount) {
    m_transientPreservation = amount;
    for (const auto& channel : m_channels) channel->SetTransientPreservation(amount);
}

void CPitchShiftEngine::Process(PlanarBlock& block) {
    if (block.frames == 0) {
        Drain(block);
    } else {
        m_framesIn += block.frames;
        m_workers.ForEachChannel(
            [&](std::size_t c) { m_channels[c]->Process(block.In(c), m_output[c]); });
    }
    m_output.Deliver(block);
    m_framesOut += block.producedFrames;
    // What the drain made beyond the stream's end is not the next stream's.
    if (block.frames == 0 && m_framesOut >= m_framesIn) Reset();
}

void CPitchShiftEngine::Drain(PlanarBlock& block) {
    // After 10000 frames in and 7000 out, 3000 are owed; the inner minimum keeps the unsigned
    // difference from wrapping.
    const uint64_t owed = m_framesIn - std::min(m_framesOut, m_framesIn);
    block.roomFrames = std::min<uint64_t>(block.roomFrames, owed);
    while (m_output.Frames() < block.roomFrames) {
        m_workers.ForEachChannel(
            [&](std::size_t c) { m_channels[c]->Process(kSilence, m_output[c]); });
    }
}

void CPitchShiftEngine::Reset() {
    m_framesIn = m_framesOut = 0;
    m_output.Clear();
    for (const auto& channel : m_channels) channel->Reset();
}

}  // namespace sonavex
