#include "effects/timepitch/voice_changer/voice_changer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/timepitch/common/semitones.h"
#include "sonavex/params/voice_changer.h"

namespace sonavex {
namespace {

using namespace params::voice_changer;

constexpr double kHighestSemitones = 18.0;

constexpr ParamSpec kParams[] = {
    {111, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, {}, 0},
    {112, ValueType::kInt32, Display::kRange, Unit::kSemitones, 6, -6, 1, 0},
    {113, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, {}, 0},
    {114, ValueType::kFloat, Display::kRange, Unit::kSemitones, kHighestSemitones, -18, 0.1, 0},
    {115, ValueType::kFloat, Display::kRange, Unit::kNone, 1, 0, 0.1, 0},
    {116, ValueType::kInt32, Display::kShortList, Unit::kNone, 3, 0, 1, 0},
    {117, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, {}, 0},
    {118, ValueType::kBool, Display::kPlain, Unit::kNone, 1, 0, {}, 0},
    {119, ValueType::kBool, Display::kPlain, Unit::kNone, 1, 0, {}, 0},
};

constexpr float kPresetSemitones[] = {0.0f, -7.0f, 5.6f, 11.0f};
constexpr float kNeutralFormants = 0.5f;
constexpr float kSemitoneLimit = 24.0f;
constexpr std::size_t kBlockFrames = 1024;
/// Blocks in a row that an engine gives output for before its queues are taken as grown.
constexpr std::size_t kSteadyBlocks = 8;

float Usable(float semitones) {
    return std::clamp(semitones, -kSemitoneLimit, kSemitoneLimit);
}

/// How far a stretcher at the highest pitch falls behind before it first gives a whole block.
std::size_t MeasureStretcherLatency(uint32_t sampleRate) {
    constexpr std::size_t kMaxBlocks = 1000;  // 192 kHz needs about 300
    RealTimeStretcher stretcher(
        sampleRate, 1, {.alignStart = false, .pitchScale = SemitonesToRatio(kHighestSemitones)});
    std::size_t latency = 0;
    for (std::size_t block = 0; block < kMaxBlocks; ++block) {
        stretcher.ProcessSilence(kBlockFrames);
        if (stretcher.Available() >= kBlockFrames) break;
        latency += kBlockFrames - stretcher.Available();
        stretcher.Drop(stretcher.Available());
    }
    return latency;
}

/// Its stretchers, spectral stages and queues take more than the limit beyond 1.4112 million
/// samples a second in all channels (eight at 176.4 kHz), as measured.
constexpr double kHeldSeconds =
    static_cast<double>(kMostBytesPerFormat) / (sizeof(float) * 1411200.0);

}  // namespace

VoiceChanger::VoiceChanger()
    : PlanarEffect(DSP_ID_VOICE_CHANGER, {.params = kParams, .takesInterleaved = true}),
      m_formantAmount(kNeutralFormants) {}

HRESULT VoiceChanger::SetInputType(const AudioFormat* format) {
    const CAutoLock lock(m_lock);
    m_lastProcess = false;
    return PlanarEffect::SetInputType(format);
}

HRESULT VoiceChanger::CheckFormat(const AudioFormat& format) const {
    const bool fits = FitsInMemory(format, kHeldSeconds);
    return RealTimeStretcher::WorksAt(format.nSamplesPerSec) && fits ? S_OK : E_INVALIDARG;
}

HRESULT VoiceChanger::Configure() {
    m_chains.clear();
    for (std::size_t c = 0; c < Channels(); ++c) m_chains.emplace_back(SampleRate());
    m_route = RequestedRoute();
    m_stretcher = MakeStretcher(m_route.mono);
    m_otherStretcher.reset();
    ApplyPitch();
    m_formantAmount = kNeutralFormants;
    m_workers.SetChannels(Channels());
    m_output.SetChannels(Channels());
    m_owedFrames = 0;
    m_roomFrames = m_chains.front().LargestOutput(kBlockFrames) + kBlockFrames +
                   MeasureStretcherLatency(SampleRate());
    m_flushBlock = MultiChannelBuffer(Channels());
    m_flushBlock.Resize(kBlockFrames);
    m_recent.assign(Channels(), RecentFrames(1, m_roomFrames));
    // A stage may give what it held and what it was given at once, and the semitone shifter up to
    // 106/75 of that.
    for (voice::ChannelChain& chain : m_chains) chain.Reserve(2 * m_roomFrames);
    // Before the step, which the warm-up leaves at 0 and the shifters as new.
    GrowQueues();
    SetStep(m_step);
    return S_OK;
}

// The engines' queues grow while their fill reaches new heights, which a new route or the end of
// a stream would otherwise first reach in processing. The output is made room for up to what a
// stream's end gives, and silence runs through every stage until each gives blocks steadily.
void VoiceChanger::GrowQueues() {
    for (std::size_t c = 0; c < Channels(); ++c) m_output[c].Reserve(m_roomFrames + kBlockFrames);
    for (std::size_t c = 0; c < Channels(); ++c) std::ranges::fill(m_flushBlock.Channel(c), 0.0f);
    const Route usual = m_route;
    const Route everyStage{.semitoneShift = true, .finePitch = true, .robot = true};
    const Route stretched{.finePitch = true};
    // The semitone shifter resamples most at its outermost steps; at step 0 it only copies.
    const struct {
        Route route;
        int32_t step;
    } warmUps[] = {{everyStage, -CPitchShifter::kMaxStep},
                   {everyStage, CPitchShifter::kMaxStep},
                   {stretched, 0}};
    for (const auto& [route, step] : warmUps) {
        m_route = route;
        for (voice::ChannelChain& chain : m_chains) chain.SetStep(step);
        std::size_t steady = 0;
        for (std::size_t blocks = 0; blocks < MostFlushBlocks() && steady < kSteadyBlocks;
             ++blocks) {
            RunFlushBlock();
            steady = m_output[0].Size() > 0 ? steady + 1 : 0;
            m_output.Clear();
        }
        for (voice::ChannelChain& chain : m_chains) {
            chain.Reset();
            chain.RenewShifter();
        }
        m_stretcher->Reset();
    }
    m_route = usual;
}

/// The same for a stretcher on its own.
void VoiceChanger::GrowQueues(RealTimeStretcher& stretcher) {
    std::array<const float*, kMaxChannels> planes{};
    for (std::size_t c = 0; c < Channels(); ++c) {
        std::ranges::fill(m_flushBlock.Channel(c), 0.0f);
        planes[c] = m_flushBlock.Channel(c).data();
    }
    std::size_t steady = 0;
    for (std::size_t blocks = 0; blocks < MostFlushBlocks() && steady < kSteadyBlocks; ++blocks) {
        stretcher.Process(planes, kBlockFrames);
        steady = stretcher.Available() > 0 ? steady + 1 : 0;
        stretcher.Drop(stretcher.Available());
    }
    stretcher.Reset();
}

PlanarEffect::BlockFrames VoiceChanger::PreferredBlock() const {
    return {kBlockFrames, m_roomFrames};
}

HRESULT VoiceChanger::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kSemitoneShiftEnable: m_semitoneShiftOn = ReadParam<bool>(value); return S_OK;
        case kSemitoneStep: SetStep(ReadParam<int32_t>(value)); return S_OK;
        case kFinePitchEnable: m_finePitchOn = ReadParam<bool>(value); return S_OK;
        case kFineSemitones: return SetFineSemitones(ReadParam<float>(value));
        case kFormantAmount: return SetFormantAmount(ReadParam<float>(value));
        case kVoicePreset: SetPreset(ReadParam<int32_t>(value)); return S_OK;
        case kRobotEnable: m_robotOn = ReadParam<bool>(value); return S_OK;
        case kIsLastProcess: m_lastProcess = ReadParam<bool>(value); return S_OK;
        case kMono: SetMono(ReadParam<bool>(value)); return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT VoiceChanger::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kSemitoneShiftEnable: return WriteParam<bool>(value, m_semitoneShiftOn);
        case kSemitoneStep: return WriteParam<int32_t>(value, m_step);
        case kFinePitchEnable: return WriteParam<bool>(value, m_finePitchOn);
        case kFineSemitones: return WriteParam<float>(value, m_fineSemitones);
        case kFormantAmount: return WriteParam<float>(value, m_formantAmount);
        case kVoicePreset: return WriteParam<int32_t>(value, m_preset);
        case kRobotEnable: return WriteParam<bool>(value, m_robotOn);
        case kIsLastProcess: return WriteParam<bool>(value, m_lastProcess);
        case kMono: return WriteParam<bool>(value, m_mono);
        default: return E_INVALIDARG;
    }
}

void VoiceChanger::SetStep(int32_t step) {
    if (step < -CPitchShifter::kMaxStep || step > CPitchShifter::kMaxStep) return;
    m_step = step;
    for (voice::ChannelChain& chain : m_chains) chain.SetStep(step);
}

HRESULT VoiceChanger::SetFineSemitones(float semitones) {
    if (!std::isfinite(semitones)) return E_INVALIDARG;
    m_fineSemitones = m_morphSemitones = semitones;
    ApplyPitch();
    return S_OK;
}

HRESULT VoiceChanger::SetFormantAmount(float amount) {
    if (!std::isfinite(amount)) return E_INVALIDARG;
    m_formantAmount = amount;
    for (voice::ChannelChain& chain : m_chains)
        chain.SetFormantAmount(std::clamp(amount, 0.0f, 1.0f));
    return S_OK;
}

void VoiceChanger::SetPreset(int32_t preset) {
    m_preset = preset;
    if (preset == kNoPreset) return;
    if (preset >= kLowVoice && preset <= kHighestVoice) m_fineSemitones = kPresetSemitones[preset];
    m_morphSemitones = 0.0f;
    ApplyPitch();
}

void VoiceChanger::SetMono(bool mono) {
    const std::size_t channels = mono ? 1 : Channels();
    if (channels != m_stretcher->Channels() &&
        (!m_otherStretcher || m_otherStretcher->Channels() != channels)) {
        m_otherStretcher = MakeStretcher(mono);
        GrowQueues(*m_otherStretcher);
    }
    m_mono = mono;
}

std::unique_ptr<RealTimeStretcher> VoiceChanger::MakeStretcher(bool mono) const {
    const RealTimeStretcher::Options options{
        .channelsTogether = true, .pitchScale = SemitonesToRatio(Usable(m_fineSemitones))};
    return std::make_unique<RealTimeStretcher>(SampleRate(), mono ? 1 : Channels(), options);
}

void VoiceChanger::ApplyPitch() {
    const double scale = SemitonesToRatio(Usable(m_fineSemitones));
    m_stretcher->SetPitchScale(scale);
    if (m_otherStretcher) m_otherStretcher->SetPitchScale(scale);
    for (voice::ChannelChain& chain : m_chains) chain.SetMorphSemitones(Usable(m_morphSemitones));
}

HRESULT VoiceChanger::Reset() {
    const CAutoLock lock(m_lock);
    for (voice::ChannelChain& chain : m_chains) chain.Reset();
    if (m_stretcher) m_stretcher->Reset();
    m_output.Clear();
    for (RecentFrames& recent : m_recent) recent.Clear();
    m_owedFrames = 0;
    m_lastProcess = false;
    return S_OK;
}

HRESULT VoiceChanger::ProcessBlock(PlanarBlock& block) {
    if (RequestedRoute() != m_route) TakeRequestedRoute();
    if (block.frames > 0) RunChains(block);
    for (std::size_t c = 0; c < block.channels && block.frames > 0; ++c)
        m_recent[c].Push(block.In(c));
    m_owedFrames += static_cast<int64_t>(block.frames);
    if (m_lastProcess) FlushChains();
    // Channels fall out of step when some of them have sat out a stretch in mono.
    AlignChannels(m_lastProcess ? static_cast<std::size_t>(std::max<int64_t>(m_owedFrames, 0))
                                : m_output[0].Size());
    m_output.Deliver(block);
    m_owedFrames -= static_cast<int64_t>(block.producedFrames);
    return m_lastProcess && m_output.Frames() == 0 ? Reset() : S_OK;
}

// Engines that are switched off would keep the audio they hold, and a stretcher for another
// channel count would drop it. So the stream so far is ended as the last-process switch ends it,
// every frame of it given, and the engines of the new route start afresh on the next frame.
void VoiceChanger::TakeRequestedRoute() {
    FlushChains();
    AlignChannels(static_cast<std::size_t>(std::max<int64_t>(m_owedFrames, 0)));
    for (voice::ChannelChain& chain : m_chains) chain.Reset();
    m_route = RequestedRoute();
    if (m_stretcher->Channels() != (m_route.mono ? 1 : Channels()))
        std::swap(m_stretcher, m_otherStretcher);
    m_stretcher->Reset();
}

void VoiceChanger::RunChains(const PlanarBlock& block) {
    const bool stretched = m_route.UsesStretcher();
    if (stretched) {
        std::array<const float*, kMaxChannels> planes{};
        for (std::size_t c = 0; c < block.channels; ++c) planes[c] = block.In(c).data();
        m_stretcher->Process(planes, block.frames);
    }

    const voice::ChannelChain::Stages stages{m_route.semitoneShift, m_route.finePitch && !stretched,
                                             m_route.robot};
    const auto runChain = [&](std::size_t c) {
        m_chains[c].Process(stretched ? m_stretcher->Output(c) : block.In(c), stages, m_output[c]);
    };
    if (m_route.mono) {
        const std::size_t waiting = m_output[0].Size();
        runChain(0);
        for (std::size_t c = 1; c < block.channels; ++c)
            m_output[c].Push(m_output[0].View().subspan(waiting));
    } else if (stages.semitoneShift || stages.robot) {
        m_workers.ForEachChannel(runChain);
    } else {
        for (std::size_t c = 0; c < block.channels; ++c) runChain(c);  // only clips
    }
    m_stretcher->Drop(m_stretcher->Available());
}

// The engines hold the end of the stream until more input pushes it out. Silence would fade the
// last frames in with it, as their windows reach past the end; the stream's own last frames,
// mirrored, do not, and what they add beyond the stream's length is cut.
void VoiceChanger::FlushChains() {
    for (std::size_t blocks = 0; blocks < MostFlushBlocks() && m_owedFrames > 0 &&
                                 m_output[0].Size() < static_cast<std::size_t>(m_owedFrames);
         ++blocks) {
        for (std::size_t c = 0; c < Channels(); ++c) {
            const std::span<float> plane = m_flushBlock.Channel(c);
            const std::size_t filled = m_recent[c].CopyMirrored(blocks * plane.size(), plane);
            std::ranges::fill(plane.subspan(filled), 0.0f);
        }
        RunFlushBlock();
    }
}

std::size_t VoiceChanger::MostFlushBlocks() const {
    return 2 * (m_roomFrames / kBlockFrames + 1);
}

void VoiceChanger::RunFlushBlock() {
    std::array<uint8_t*, kMaxChannels> planes{};
    for (std::size_t c = 0; c < Channels(); ++c)
        planes[c] = reinterpret_cast<uint8_t*>(m_flushBlock.Channel(c).data());
    RunChains({.inPlanes = planes.data(),
               .outPlanes = planes.data(),
               .channels = Channels(),
               .frames = m_flushBlock.Frames(),
               .roomFrames = 0});
}

/// Cuts the waiting output of every channel to `frames`, or fills it up with silence.
void VoiceChanger::AlignChannels(std::size_t frames) {
    for (std::size_t c = 0; c < Channels(); ++c) {
        SampleQueue& queue = m_output[c];
        if (queue.Size() > frames) queue.DropBack(queue.Size() - frames);
        queue.PushZeros(frames - queue.Size());
    }
}

}  // namespace sonavex
