/*
 * Adds reverberation to every channel but the low-frequency one, each with delay lines of its own.
 * The dry signal feeds parallel combs, whose sum passes through all-passes in series and is added
 * back, scaled by the amount. Lines are allocated once for the largest room, so SetRoom can move
 * the delays while the tail rings on. It has to run before the first samples, as it sets the
 * combs' delays and gains.
 */
#include "siblings/effects_object/room_reverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/decibels.h"
#include "dsp/speakers.h"

namespace sonavex::companion {
namespace {

// Irregular steps keep the resonances of the combs from lining up.
constexpr std::array kCombMs{25.0, 26.9, 28.3, 30.1, 31.7, 33.7, 35.3, 37.0};
constexpr std::array kAllPassMs{5.0, 7.7, 10.1, 13.0};
// Makes each channel's delays slightly longer than the last one's, by about 11 frames at 48 kHz,
// so that their tails differ.
constexpr double kChannelOffsetMs = 0.23;
constexpr float kAllPassGain = 0.5f;
/// The weight of the older of two samples in a comb's loop, which makes the treble die sooner.
constexpr float kDamping = 0.05f;

// Gives 0.5 to 2 for sizes from 0 to 1. A size above 1 would ask for more than the lines were
// allocated for.
constexpr double SizeFactor(double size) {
    return 0.5 + 1.5 * size;
}

constexpr double ReverberationSeconds(double decay) {
    return 0.2 + 2.8 * decay;
}

}  // namespace

Reverberator::Reverberator(uint32_t rate, std::size_t channel) : m_rate(rate), m_channel(channel) {
    for (std::size_t k = 0; k < m_combs.size(); ++k)
        m_combs[k].line = BlockDelay(DelayFrames(kCombMs[k] * SizeFactor(1.0)) + 1);
    for (std::size_t k = 0; k < m_allPasses.size(); ++k)
        m_allPasses[k] = BlockDelay(DelayFrames(kAllPassMs[k]));
}

std::size_t Reverberator::DelayFrames(double ms) const {
    const double offsetMs = kChannelOffsetMs * static_cast<double>(m_channel);
    return static_cast<std::size_t>((ms + offsetMs) * m_rate / 1000);
}

void Reverberator::SetRoom(const Room& room) {
    // The tail falls by 60 dB over the reverberation time. At 48 kHz and 3 s, a comb of 2400
    // frames loses 1 dB a round, a feedback of about 0.891.
    const double dbPerFrame = -60.0 / (ReverberationSeconds(room.decay) * m_rate);
    for (std::size_t k = 0; k < m_combs.size(); ++k) {
        Comb& comb = m_combs[k];
        comb.delayFrames = DelayFrames(kCombMs[k] * SizeFactor(room.size));
        const double feedback = DbToGain(dbPerFrame * static_cast<double>(comb.delayFrames));
        comb.feedback = static_cast<float>(feedback);
        // Alternating signs keep the combs from adding up in the bass.
        const double sign = k % 2 == 0 ? 1.0 : -1.0;
        // Feedback g raises the power of noise by 1 / (1 - g * g). Undoing that and dividing by
        // the number of combs keeps the loudness about even as the decay changes.
        comb.outputGain =
            static_cast<float>(sign * std::sqrt((1 - feedback * feedback) / kCombMs.size()));
    }
}

void Reverberator::AddTo(std::span<float> samples, float amount) {
    // A run no longer than the shortest delay does not depend on itself.
    const std::size_t longestRun = m_allPasses.front().Length();
    // At 48 kHz the first all-pass has 240 frames, so a chunk of 256 runs as 240 and 16.
    while (!samples.empty()) {
        const std::span<float> dry = samples.first(std::min(samples.size(), longestRun));
        // Must start at zero, because the combs add to it.
        Chunk::Samples storage{};
        const std::span<float> wet = std::span(storage).first(dry.size());
        for (Comb& comb : m_combs) AddComb(comb, dry, wet);
        for (BlockDelay& allPass : m_allPasses) Diffuse(allPass, wet);
        numeric::AddScaled(wet, amount, dry);
        samples = samples.subspan(dry.size());
    }
}

void Reverberator::AddComb(Comb& comb, std::span<const float> in, std::span<float> sum) {
    std::array<float, Chunk::kMaxFrames + 1> past;
    Chunk::Samples fed;
    // Reads one sample more than the run, so past[i + 1] is the delayed sample and past[i] the one
    // before it.
    comb.line.Read(comb.delayFrames + 1, std::span(past).first(in.size() + 1));
    // The two gains add up to the feedback, so low frequencies keep the planned decay.
    const float newerGain = comb.feedback * (1 - kDamping);
    const float olderGain = comb.feedback * kDamping;
    const float outputGain = comb.outputGain;
    for (std::size_t i = 0; i < in.size(); ++i) {
        fed[i] = in[i] + newerGain * past[i + 1] + olderGain * past[i];
        sum[i] += outputGain * past[i + 1];
    }
    comb.line.Write(std::span(fed).first(in.size()));
}

void Reverberator::Diffuse(BlockDelay& allPass, std::span<float> samples) {
    Chunk::Samples storage;
    const std::span<float> loop = std::span(storage).first(samples.size());
    allPass.Read(allPass.Length(), loop);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float past = loop[i];
        loop[i] = samples[i] + kAllPassGain * past;
        samples[i] = past - kAllPassGain * loop[i];
    }
    allPass.Write(loop);
}

void Reverberator::Reset() {
    for (Comb& comb : m_combs) comb.line.Clear();
    for (BlockDelay& allPass : m_allPasses) allPass.Clear();
}

RoomReverb::RoomReverb(uint32_t rate, std::size_t channels) {
    for (std::size_t c = 0; c < channels; ++c) {
        // The original channel number is kept, as it selects both the plane and the delay offset.
        if (StandardSpeaker(channels, c) != kLowFrequency) m_reverberators.emplace_back(rate, c);
    }
}

void RoomReverb::SetRoom(const Room& room) {
    // Clears the old tail, which stood still while the stage was skipped.
    if (!IsActive() && room.amount > 0.0) Reset();
    m_amount = static_cast<float>(room.amount);
    for (Reverberator& reverberator : m_reverberators) reverberator.SetRoom(room);
}

void RoomReverb::Process(Chunk& chunk) {
    for (Reverberator& reverberator : m_reverberators)
        reverberator.AddTo(chunk.Plane(reverberator.Channel()), m_amount);
}

void RoomReverb::Reset() {
    for (Reverberator& reverberator : m_reverberators) reverberator.Reset();
}

}  // namespace sonavex::companion
