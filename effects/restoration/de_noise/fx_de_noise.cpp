/*
 * Drives one noise reduction engine per channel from the effect's parameters and blocks. Each
 * block goes through the engines into m_output, which is then delivered; m_dry keeps the input
 * whose output is still to come, so that the removed part can be formed as a difference. Configure
 * builds the engines, and the profile parameters are refused until the effect is initialised.
 * Parameter access and Reset take m_lock.
 */
#include "effects/restoration/de_noise/fx_de_noise.h"

#include <algorithm>
#include <array>

#include "effects/restoration/de_noise/profile_record.h"
#include "effects/restoration/noise_common/input_limits.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

using namespace params::de_noise;
using denoise::CNoiseReductionEngine;

constexpr ParamSpec kParams[] = {
    {59, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {60, ValueType::kUint32, Display::kShortList, Unit::kNone, 2, 0, 1, 0},
    {62, ValueType::kUint32, Display::kHidden, Unit::kBytes, 98352, 0, 4, 0},
    {61, ValueType::kNoiseProfile, Display::kHidden, Unit::kNone},
    {63, ValueType::kUint32, Display::kRange, Unit::kNone, 5, 1, 1, 3},
    {64, ValueType::kUint32, Display::kRange, Unit::kNone, 5, 1, 1, 3},
};

// For the levels 1 to 5.
constexpr std::array kNoiseScales{2.0f, 1.5f, 1.0f, 0.7f, 0.4f};
constexpr std::array kPowerFloors{0.5f, 0.2f, 0.1f, 0.01f, 0.001f};

constexpr std::size_t kExtraRoomMs = 40;

// Serves both levels but clamps to the size of kNoiseScales, so kPowerFloors must be at least as
// long. A 0 becomes 1 and a 9 becomes 5.
int32_t ReadLevel(const void* value) {
    return std::clamp<int32_t>(ReadParam<int16_t>(value), 1, kNoiseScales.size());
}

}  // namespace

FxDeNoise::FxDeNoise()
    : PlanarEffect(DSP_ID_DENOISE, {.params = kParams, .takesInterleaved = true}) {}

HRESULT FxDeNoise::CheckFormat(const AudioFormat& format) const {
    return format.nSamplesPerSec <= kHighestProfileRate ? S_OK : E_INVALIDARG;
}

HRESULT FxDeNoise::Configure() {
    m_engines.assign(Channels(), {SampleRate(), denoise::HopForRate(SampleRate())});
    m_dry.SetChannels(Channels());
    m_output.SetChannels(Channels());
    // The engines are new, so the levels have to be written into them again. Reset then puts them
    // into the current mode, as they start out learning whatever m_mode says.
    ApplyLevels();
    return Reset();
}

PlanarEffect::BlockFrames FxDeNoise::PreferredBlock() const {
    const std::size_t frames = FramesInFractionOfSecond(50);
    // At 48000 Hz the extra room is 1920 frames, more than the 1024 of an engine frame. The engine
    // frame is the larger one only below 6400 Hz, where the shortest hop fixes it at 256. Needs at
    // least one engine.
    return {frames,
            frames + std::max(SampleRate() * kExtraRoomMs / 1000, m_engines[0].FrameLength())};
}

HRESULT FxDeNoise::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kLastBlock: m_lastBlock = ReadParam<bool>(value); return S_OK;
        case kMode: SetMode(ReadParam<uint32_t>(value)); return S_OK;
        case kProfile: return m_initialised ? denoise::LoadProfileRecord(value, m_engines) : E_FAIL;
        case kStrength: m_strengthLevel = ReadLevel(value); break;
        case kFloor: m_floorLevel = ReadLevel(value); break;
        default: return E_INVALIDARG;
    }
    ApplyLevels();
    return S_OK;
}

HRESULT FxDeNoise::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if ((index == kProfileSize || index == kProfile) && !m_initialised) return E_FAIL;
    switch (index) {
        case kLastBlock: return WriteParam<bool>(value, m_lastBlock);
        case kMode: return WriteParam<uint32_t>(value, m_mode);
        case kProfileSize:
            return WriteParam<uint32_t>(value, denoise::ProfileRecordSize(m_engines));
        case kProfile: denoise::WriteProfileRecord(m_engines, SampleRate(), value); return S_OK;
        case kStrength: return WriteParam<int32_t>(value, m_strengthLevel);
        case kFloor: return WriteParam<int32_t>(value, m_floorLevel);
        default: return E_INVALIDARG;
    }
}

// Learning and the two ways of applying are separate passes: the engines give back what they hold
// before a pass of the other kind starts. Between applying and the removed part the pass goes on.
void FxDeNoise::SetMode(uint32_t mode) {
    if (mode == m_mode) return;
    const bool startsAPass = (mode == kLearn) != (m_mode == kLearn);
    // Has to come before m_mode changes, because EmitOutput reads it: the tail of a removed-part
    // pass must still be turned into the removed part.
    if (startsAPass) FinishPass();
    m_mode = mode;
    m_lastBlock = false;
    // Setting an engine's mode also resets it, which would lose held samples if it were done in
    // the middle of a pass.
    if (startsAPass) SetEngineModes();
}

void FxDeNoise::SetEngineModes() {
    using EngineMode = CNoiseReductionEngine::Mode;
    for (CNoiseReductionEngine& engine : m_engines)
        engine.SetMode(m_mode == kLearn ? EngineMode::kLearn : EngineMode::kApply);
}

void FxDeNoise::FinishPass() {
    for (std::size_t c = 0; c < m_engines.size(); ++c) {
        const std::size_t waiting = m_output[c].Size();
        // While learning, nothing is appended, but the frames flushed here still update the
        // profile.
        m_engines[c].Flush(m_output[c]);
        EmitOutput(c, waiting);
    }
    m_dry.Clear();
}

HRESULT FxDeNoise::Reset() {
    const CAutoLock lock(m_lock);
    SetEngineModes();
    m_dry.Clear();
    m_output.Clear();
    m_lastBlock = false;
    return S_OK;
}

void FxDeNoise::ApplyLevels() {
    for (CNoiseReductionEngine& engine : m_engines) {
        engine.Rule().noiseScale = kNoiseScales[m_strengthLevel - 1];
        engine.Rule().powerFloor = kPowerFloors[m_floorLevel - 1];
    }
}

HRESULT FxDeNoise::ProcessBlock(PlanarBlock& block) {
    for (std::size_t c = 0; c < block.channels; ++c) {
        SampleQueue& output = m_output[c];
        // The queue may still hold undelivered output from earlier blocks. That part has been
        // through EmitOutput already and must not be subtracted a second time.
        const std::size_t waiting = output.Size();
        // Learning yields no output that would drain this queue, so it is not fed then.
        if (m_mode != kLearn) m_dry[c].Push(block.In(c));
        m_engines[c].Process(block.In(c), output);
        // The flag stays set after this block, until a change of mode, Reset or the parameter
        // clears it.
        if (m_lastBlock) m_engines[c].Flush(output);
        EmitOutput(c, waiting);
    }
    m_output.Deliver(block);
    return S_OK;
}

// The dry input is followed in both ways of applying, so that either can follow the other.
void FxDeNoise::EmitOutput(std::size_t c, std::size_t waiting) {
    SampleQueue& dry = m_dry[c];
    // The front of the dry queue lines up with the first new output sample. With 1000 dry samples
    // and 512 new ones, the first 512 are used and dropped, and 488 wait for later output.
    const std::span<float> processed = m_output[c].View().subspan(waiting);
    if (m_mode == kRemovedPart) {
        numeric::Subtract(dry.View(), processed, processed);
        numeric::Clamp(processed, -1.0f, 1.0f, processed);
    }
    dry.Drop(std::min(processed.size(), dry.Size()));
}

}  // namespace sonavex
