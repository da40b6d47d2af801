/*
 * Plays planar float audio at another speed by one of two routes, picked from the current speed: a
 * stretcher, or a resampler working on interleaved samples. Both routes append to one output
 * queue, which the caller empties through Deliver. While stretching, a pass adds up the frames its
 * input ought to yield, and FinishPass feeds silence until that many have been collected. Ending a
 * pass leaves the queue alone, whereas Reset empties it too.
 */
#include "effects/timepitch/time_stretch_v2/speed_changer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/scratch.h"

namespace sonavex {
namespace {

constexpr RealTimeStretcher::Options kStretcherOptions{.channelsTogether = true,
                                                       .alwaysThreaded = true};
constexpr uint32_t kResamplerOutputRate = 1000;

}  // namespace

SpeedChanger::SpeedChanger(uint32_t sampleRate, std::size_t channels)
    : m_channels(channels),
      m_stretcher(sampleRate, channels, kStretcherOptions),
      m_monoStretcher(sampleRate, 1, kStretcherOptions) {
    // The stretcher asks for its longest blocks at the highest speed.
    m_stretcher.SetTimeRatio(1.0 / kMaxStretchSpeed);
    m_preferredFrames = m_stretcher.SamplesRequired();
    m_stretcher.SetTimeRatio(1.0);
    m_output.SetChannels(channels);
}

void SpeedChanger::SetSpeed(double speed, bool keepPitch) {
    m_speed = speed;
    if (!CanStretch(speed)) {
        // The speed becomes the input rate against an output rate of 1000, so 20.0 gives 20000 to
        // 1000 and a twentieth of the frames. The cast truncates, so a speed below 0.001 would
        // give an input rate of zero.
        m_resampler.InitFloat(static_cast<uint32_t>(m_channels),
                              static_cast<uint32_t>(speed * kResamplerOutputRate),
                              kResamplerOutputRate);
        return;
    }
    // Both stretchers get the settings, so that SetMono can switch between them without setting
    // the speed again.
    for (RealTimeStretcher* stretcher : {&m_stretcher, &m_monoStretcher}) {
        stretcher->SetTimeRatio(1.0 / speed);
        stretcher->SetPitchScale(keepPitch ? 1.0 : speed);
    }
}

HRESULT SpeedChanger::Process(const PlanarBlock& block) {
    if (block.frames == 0) return S_OK;
    if (CanStretch(m_speed)) return Stretch(block);
    Resample(block);
    return S_OK;
}

HRESULT SpeedChanger::FinishPass() {
    const HRESULT result = CanStretch(m_speed) ? DrainStretcher() : S_OK;
    StartPass();
    return result;
}

void SpeedChanger::Reset() {
    StartPass();
    m_output.Clear();
}

void SpeedChanger::StartPass() {
    m_expected_out_sample_count = 0.0;
    m_acc_out_sample_count = 0;
    m_stretcher.Reset();
    m_monoStretcher.Reset();
}

// Giving the stretcher just what it asks for keeps its delay at the least.
HRESULT SpeedChanger::Stretch(const PlanarBlock& block) {
    // The sum stays fractional until the pass ends: two blocks of 1001 frames at speed 2 add 500.5
    // each and make 1001. Each block counts at the speed in force when it arrives.
    m_expected_out_sample_count += static_cast<double>(block.frames) / m_speed;
    RealTimeStretcher& stretcher = ActiveStretcher();
    std::array<const float*, kMaxChannels> planes{};
    for (std::size_t done = 0; done < block.frames;) {
        const std::size_t frames = std::min(stretcher.SamplesRequired(), block.frames - done);
        // Without this exit a stretcher that asks for nothing would keep the loop running for
        // ever.
        if (frames == 0) return E_UNEXPECTED;
        for (std::size_t c = 0; c < m_channels; ++c) planes[c] = &block.In(c)[done];
        stretcher.Process(planes, frames);
        CollectStretched(stretcher.Available());
        done += frames;
    }
    return S_OK;
}

HRESULT SpeedChanger::DrainStretcher() {
    RealTimeStretcher& stretcher = ActiveStretcher();
    const int64_t total = std::llround(m_expected_out_sample_count);
    while (m_acc_out_sample_count < total) {
        const std::size_t frames = stretcher.SamplesRequired();
        if (frames == 0) return E_UNEXPECTED;
        stretcher.ProcessSilence(frames);
        // Takes no more than the pass still lacks: with 1001 due and 900 collected, 101 are taken
        // even if 512 are available. StartPass then resets the stretcher, and the surplus goes
        // with it.
        const auto owed = static_cast<std::size_t>(total - m_acc_out_sample_count);
        CollectStretched(std::min(owed, stretcher.Available()));
    }
    return S_OK;
}

void SpeedChanger::CollectStretched(std::size_t frames) {
    RealTimeStretcher& stretcher = ActiveStretcher();
    // In mono every queue gets the same plane, which keeps the queues equally long. The stretcher
    // drops the frames only after the last channel has copied them.
    for (std::size_t c = 0; c < m_channels; ++c)
        m_output[c].Push(stretcher.Output(m_mono ? 0 : c).first(frames));
    stretcher.Drop(frames);
    m_acc_out_sample_count += static_cast<int64_t>(frames);
}

void SpeedChanger::Resample(const PlanarBlock& block) {
    const std::span<float> interleaved = Scratch(m_interleaved, block.frames * m_channels);
    InterleavePlanes({block.inPlanes, m_channels}, sizeof(float), block.frames,
                     AsWritableBytes(interleaved).data());
    m_resampled.Clear();
    m_resampler.Process(interleaved, m_resampled);

    const std::size_t frames = m_resampled.Size() / m_channels;
    // A short block may not complete a single output frame.
    if (frames == 0) return;
    std::array<uint8_t*, kMaxChannels> planes{};
    for (std::size_t c = 0; c < m_channels; ++c)
        planes[c] = AsWritableBytes(m_output[c].Extend(frames)).data();
    DeinterleavePlanes(AsBytes(m_resampled.View()).data(), sizeof(float), frames,
                       std::span(planes).first(m_channels));
}

}  // namespace sonavex
