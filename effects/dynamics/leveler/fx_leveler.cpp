/*
 * Connects the host's parameters and audio to a leveling engine loaded from a companion module.
 * The constructor attaches the gain stage and then creates the engine, which receives a pointer to
 * the booster; if a step fails there is no engine, and CheckFormat refuses every format. Once a
 * format is set, parameters are stored here and passed to the engine. The pass chooses what
 * ProcessBlock does: analysing only feeds the engine, while applying also writes output.
 */
#include "effects/dynamics/leveler/fx_leveler.h"

#include <array>

#include "sonavex/companions/classes.h"
#include "sonavex/params/leveler.h"

namespace sonavex {
namespace {

using namespace params::leveler;

constexpr float kMinTargetLufs = -40.0f;
constexpr float kMaxTargetLufs = -10.0f;
constexpr float kMinRangeDb = 3.0f;
constexpr float kMaxRangeDb = 6.0f;
constexpr std::size_t kEngineBlocksPerCall = 5;

// clang-format off
constexpr ParamSpec kParams[] = {
    {239, ValueType::kInt32, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {240, ValueType::kFloat, Display::kRange, Unit::kDecibels, kMaxTargetLufs, kMinTargetLufs, 1.0, -20.0},
    {241, ValueType::kFloat, Display::kRange, Unit::kDecibels, kMaxRangeDb, kMinRangeDb, 0.5, 3.0},
};
// clang-format on

bool ReadWithin(const void* value, float low, float high, float& setting) {
    // Written as a negated test so that NaN is refused too. A refused value leaves the setting
    // unchanged.
    const auto number = ReadParam<float>(value);
    if (!(number >= low && number <= high)) return false;
    setting = number;
    return true;
}

}  // namespace

FxLeveler::FxLeveler()
    : PlanarEffect(DSP_ID_LEVELER, {.params = kParams}),
      m_library(LoadLibraryFromModuleFolder(leveler::kEngineFile, ThisModule())) {
    if (!m_library) return;
    // The engine is given the booster's address, so the booster must have its stage before the
    // engine exists.
    if (!m_booster.Attach(CreateSiblingComObject<ILevelingObject>(kLevelingObjectClass.clsid)))
        return;
    if (const auto create = m_library.Find<leveler::CreateLevelerFn>(leveler::kEngineEntry))
        m_leveler.reset(create(&m_booster));
}

HRESULT FxLeveler::CheckFormat(const AudioFormat& /*format*/) const {
    return m_leveler ? S_OK : E_FAIL;
}

HRESULT FxLeveler::Configure() {
    // Init comes first because it yields the block size that PreferredBlock multiplies. A size of
    // 0 is treated as a refused format.
    m_blockFrames = m_leveler->Init(m_inputFormat.nChannels, SampleRate());
    if (m_blockFrames == 0) return E_INVALIDARG;
    m_leveler->SetTargetLevel(m_target_level);
    m_leveler->SetAnalysing(m_analysing);
    return S_OK;
}

HRESULT FxLeveler::GetInputType(AudioFormat* /*format*/) {
    return m_initialised ? E_NOTIMPL : E_FAIL;
}

PlanarEffect::BlockFrames FxLeveler::PreferredBlock() const {
    // Blocks hold a whole number of engine blocks: an engine that asks for 480 frames is given
    // 2400 at a time.
    return {kEngineBlocksPerCall * m_blockFrames, kEngineBlocksPerCall * m_blockFrames};
}

HRESULT FxLeveler::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    // The cases below call the engine, which is sure to exist only after CheckFormat has accepted
    // a format. GetParam reads stored values and needs no such check.
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kPass:
            // Read as unsigned, a negative number becomes a huge one and is refused as well.
            if (ReadParam<uint32_t>(value) > kApply) return E_INVALIDARG;
            m_analysing = ReadParam<uint32_t>(value) == kAnalyse;
            m_leveler->SetAnalysing(m_analysing);
            return S_OK;
        case kTargetLevel:
            if (!ReadWithin(value, kMinTargetLufs, kMaxTargetLufs, m_target_level))
                return E_INVALIDARG;
            m_leveler->SetTargetLevel(m_target_level);
            return S_OK;
        case kRange:
            if (!ReadWithin(value, kMinRangeDb, kMaxRangeDb, m_range)) return E_INVALIDARG;
            m_leveler->SetRange(m_range);
            return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxLeveler::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kPass: return WriteParam<uint32_t>(value, m_analysing ? kAnalyse : kApply);
        case kTargetLevel: return WriteParam<float>(value, m_target_level);
        case kRange: return WriteParam<float>(value, m_range);
        default: return E_INVALIDARG;
    }
}

HRESULT FxLeveler::Reset() {
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    // The pass, target level and range stored in this object survive a reset.
    m_leveler->Reset();
    return S_OK;
}

HRESULT FxLeveler::ProcessBlock(PlanarBlock& block) {
    const auto frames = static_cast<uint32_t>(block.frames);
    // Entries past the block's channels stay null. The channel count must not exceed kMaxChannels.
    std::array<const float*, kMaxChannels> in{};
    std::array<float*, kMaxChannels> out{};
    for (std::size_t c = 0; c < block.channels; ++c) {
        in[c] = block.In(c).data();
        out[c] = block.Out(c).data();
    }
    // This pass leaves producedFrames alone and needs no room for output, so it returns before the
    // room is checked.
    if (m_analysing) {
        m_leveler->Analyse(frames, in.data());
        return S_OK;
    }
    // The engine is told the frame count but not the room, so the check has to come before it
    // writes.
    if (block.roomFrames < block.frames) return E_INVALIDARG;
    m_leveler->Process(frames, in.data(), out.data());
    block.producedFrames = block.frames;
    return S_OK;
}

}  // namespace sonavex
