/*
 * Runs one channel through up to four engines in a fixed order: semitone shift, envelope shift,
 * morph and robot. Each engine reads the one before it through a pair of queues that swap roles,
 * and the last result is clipped into the caller's queue.
 */
#include "effects/timepitch/voice_changer/channel_chain.h"

#include <algorithm>
#include <utility>

#include "platform/numeric/vector_math.h"

namespace sonavex::voice {
namespace {

constexpr std::size_t kHarmonics = 200;

/// The warp's middle knot, which is near the diagonal at an amount of 0.5.
Knot FormantKnot(float amount) {
    // An amount of 0 gives g = 0.64 and the knot (5088, 2280); 0.5 gives (4288, 4280), and 1 gives
    // (3488, 6280).
    const float g = amount * 2.0f + 0.64f;
    return {5600.0f - 800.0f * g, 1000.0f + 2000.0f * g};
}

}  // namespace

ChannelChain::ChannelChain(uint32_t sampleRate)
    : m_sampleRate(sampleRate),
      m_nyquistHz(static_cast<float>(sampleRate) / 2.0f),
      m_envelopeShifter(sampleRate),
      m_morpher(sampleRate, kHarmonics),
      m_robotiser(sampleRate) {
    m_shifter.Initialize(FloatFormat(sampleRate, 1));
}

void ChannelChain::Reserve(std::size_t frames) {
    m_stageInput.Reserve(frames);
    m_stageOutput.Reserve(frames);
    m_envelopeShifter.Reserve(frames);
    m_robotiser.Reserve(frames);
}

void ChannelChain::RenewShifter() {
    m_shifter.SetParam(0);
    m_shifter.Initialize(FloatFormat(m_sampleRate, 1));
}

void ChannelChain::SetFormantAmount(float amount) {
    const Knot warp[] = {{0.0f, 0.0f}, FormantKnot(amount), {m_nyquistHz, m_nyquistHz}};
    m_morpher.SetWarp(warp);
}

std::size_t ChannelChain::LargestOutput(std::size_t frames) const {
    return std::max({m_morpher.GetLatency(frames), m_envelopeShifter.GetDelay(frames),
                     m_robotiser.GetDelay(frames)});
}

void ChannelChain::Process(std::span<const float> input, Stages stages, SampleQueue& output) {
    std::span<const float> signal = input;
    const auto run = [&](auto& engine) {
        m_stageOutput.Clear();
        engine.Process(signal, m_stageOutput);
        // After the swap the signal is a view of m_stageInput, so the next engine clears and fills
        // the other queue and not the one it reads.
        std::swap(m_stageInput, m_stageOutput);
        signal = m_stageInput.View();
    };
    if (stages.semitoneShift) {
        run(m_shifter);
        run(m_envelopeShifter);
    }
    if (stages.morph) run(m_morpher);
    if (stages.robot) run(m_robotiser);
    // With every stage off, this clips the input itself.
    numeric::Clamp(signal, -1.0f, 1.0f, output.Extend(signal.size()));
}

void ChannelChain::Reset() {
    m_shifter.Reset();
    m_envelopeShifter.Reset();
    m_morpher.Reset();
    m_robotiser.Reset();
}

}  // namespace sonavex::voice
