/*
 * Runs one ambience engine per channel behind the parameter and block interface of an effect.
 * Configure makes new engines and hands them the stored mode and gain, and later parameter changes
 * are passed on to them. ProcessBlock settles the output length, chooses where a learning pass is
 * recorded, and then lets the workers run the channels. With the last block it also drains the
 * engines and finishes the pass, which Reset does without draining.
 */
#include "effects/dynamics/ambiance_match/fx_ambiance_match.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "framework/byte_record.h"
#include "platform/system/text.h"

namespace sonavex {
namespace {

using namespace params::ambiance_match;
using namespace ambiance;

constexpr float kMaxGainDb = 6.0f;
/// Also more than a block can bring out beyond its own length.
constexpr std::size_t kPreferredFrames = 8196;

constexpr ParamSpec kParams[] = {
    {168, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {169, ValueType::kUint32, Display::kShortList, Unit::kNone, 2, 0, 1, 0},
    {170, ValueType::kAmbianceProfile, Display::kHidden, Unit::kNone},
    {171, ValueType::kUint32, Display::kHidden, Unit::kBytes, 262277, 0, 4, 0},
    {172, ValueType::kFloat, Display::kRange, Unit::kNone, kMaxGainDb, -kMaxGainDb, 0.1, 0},
    {173, ValueType::kUint64, Display::kHidden, Unit::kNone, UINT64_MAX, 0, 1, 0},
    {174, ValueType::kUint64, Display::kHidden, Unit::kBytes, UINT64_MAX, 0, 1, 0},
    {175, ValueType::kFolder, Display::kHidden, Unit::kNone},
};

CAmbianceEngine::Mode EngineMode(Mode mode) {
    switch (mode) {
        case Mode::kFill: return CAmbianceEngine::Mode::kFill;
        case Mode::kGenerate: return CAmbianceEngine::Mode::kGenerate;
        default: return CAmbianceEngine::Mode::kLearn;
    }
}

}  // namespace

FxAmbianceMatch::FxAmbianceMatch()
    : PlanarEffect(DSP_ID_AMBIANCE_MATCH, {.params = kParams, .takesInterleaved = true}) {}

HRESULT FxAmbianceMatch::Configure() {
    m_workers.SetChannels(0);  // in step with the engines, should making them fail
    m_engines.clear();
    for (std::size_t c = 0; c < Channels(); ++c) m_engines.emplace_back(SampleRate());
    m_workers.SetChannels(Channels());
    // Not SetMode, which would return at once for an unchanged mode and leave the new engines in
    // their initial kFill.
    ApplyMode(m_mode);
    SetGain(m_gainDb);
    m_storeDecisionPending = true;
    return S_OK;
}

PlanarEffect::BlockFrames FxAmbianceMatch::PreferredBlock() const {
    // An engine holds back fewer than 4096 samples, so a last block of 8196 brings out at most
    // 12291, within the second figure.
    return {kPreferredFrames, 2 * kPreferredFrames};
}

HRESULT FxAmbianceMatch::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kLastBlock: m_lastBlock = ReadParam<bool>(value); return S_OK;
        case kMode: SetMode(ReadParam<Mode>(value)); return S_OK;
        case kProfile: return m_initialised ? LoadProfile(value) : E_FAIL;
        case kGain:
            // Checked first because std::clamp would let a NaN through to the engines.
            if (!std::isfinite(ReadParam<float>(value))) return E_INVALIDARG;
            SetGain(std::clamp(ReadParam<float>(value), -kMaxGainDb, kMaxGainDb));
            return S_OK;
        // The length, the budget and the folder are read by ChooseStore at the first learning
        // block after Configure or Reset, so later changes leave a running pass alone.
        case kLearnLength: m_learnLength = ReadParam<uint64_t>(value); return S_OK;
        case kMemoryBudget: m_memoryBudgetBytes = ReadParam<uint64_t>(value); return S_OK;
        case kTempFolder: return SetFolder(value);
        default: return E_INVALIDARG;
    }
}

HRESULT FxAmbianceMatch::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if ((index == kProfile || index == kProfileSize) && !m_initialised) return E_FAIL;
    switch (index) {
        case kLastBlock: return WriteParam<bool>(value, m_lastBlock);
        case kMode: return WriteParam<Mode>(value, m_mode);
        case kProfile: SaveProfile(value); return S_OK;
        case kProfileSize:
            return WriteParam<uint32_t>(value, static_cast<uint32_t>(SaveProfile(nullptr)));
        case kGain: return WriteParam<float>(value, m_gainDb);
        case kLearnLength: return WriteParam<uint64_t>(value, m_learnLength);
        case kMemoryBudget: return WriteParam<uint64_t>(value, m_memoryBudgetBytes);
        case kTempFolder:
            ByteWriter(value).WriteAll<wchar_t>({m_tempFolder.c_str(), m_tempFolder.size() + 1});
            return S_OK;
        default: return E_INVALIDARG;
    }
}

void FxAmbianceMatch::SetMode(Mode mode) {
    if (mode == m_mode) return;
    ApplyMode(mode);
}

void FxAmbianceMatch::ApplyMode(Mode mode) {
    m_mode = mode;
    // A new mode withdraws the announcement of a last block, so kLastBlock has to be set after
    // kMode.
    m_lastBlock = false;
    for (CAmbianceEngine& engine : m_engines) engine.SetMode(EngineMode(mode));
}

void FxAmbianceMatch::SetGain(float gainDb) {
    m_gainDb = gainDb;
    for (CAmbianceEngine& engine : m_engines) engine.SetGain(gainDb);
}

HRESULT FxAmbianceMatch::SetFolder(const void* text) {
    ByteReader reader(text, kFolderCapacity * sizeof(wchar_t));
    std::wstring folder;
    while (const auto character = reader.Read<wchar_t>()) folder += character;
    // A text without a terminator within kFolderCapacity characters is refused, and the old folder
    // stays.
    if (reader.Failed()) return E_INVALIDARG;
    m_tempFolder = std::move(folder);
    return S_OK;
}

HRESULT FxAmbianceMatch::LoadProfile(const void* block) {
    // The whole block is read before any channel is imported, so a refused one leaves the engines'
    // profiles as they were.
    auto profiles = ReadProfileBlock(block, Channels(), SampleRate());
    if (!profiles) return E_INVALIDARG;
    for (std::size_t c = 0; c < Channels(); ++c)
        m_engines[c].ImportProfile(std::move((*profiles)[c]));
    return S_OK;
}

std::size_t FxAmbianceMatch::SaveProfile(void* block) const {
    std::vector<Profile> profiles(m_engines.size());
    std::ranges::transform(m_engines, profiles.begin(), &CAmbianceEngine::ExportProfile);
    return WriteProfileBlock(profiles, SampleRate(), block);
}

HRESULT FxAmbianceMatch::Reset() {
    const CAutoLock lock(m_lock);
    m_lastBlock = false;
    m_storeDecisionPending = true;
    return FinishPass();
}

HRESULT FxAmbianceMatch::ProcessBlock(PlanarBlock& block) {
    block.producedFrames = m_engines.front().OutputFrames(block.frames, m_lastBlock);
    // Refused before any engine has taken input, so the same block can be sent again with more
    // room.
    if (block.producedFrames > block.roomFrames) return E_INVALIDARG;
    // The exchange runs only while learning, so blocks that fill or generate leave the decision
    // pending for the learning pass.
    if (IsLearning() && std::exchange(m_storeDecisionPending, false)) ChooseStore();

    m_workers.ForEachChannel([&](std::size_t c) {
        const std::size_t written = m_engines[c].Process(block.In(c), block.Out(c));
        if (m_lastBlock) m_engines[c].Drain(block.Out(c).subspan(written));
    });
    return m_lastBlock ? FinishPass() : S_OK;
}

/// Moves the coming pass to temporary files if it would not fit the budget. Whatever stands in the
/// way of that leaves it in memory.
void FxAmbianceMatch::ChooseStore() {
    if (m_tempFolder.empty() || m_learnLength == 0 || m_memoryBudgetBytes == 0) return;
    const uint64_t channelBudgetBytes = m_memoryBudgetBytes / Channels();
    // Stays in memory only if all channels together take less than the budget, which is not 0
    // here; dividing it avoids an overflowing product. Two channels learning 480000 samples take
    // 235 frames, or 2889090 bytes, each: a budget of 5778181 keeps them in memory, and 5778180
    // does not.
    if (BlockBufferBytes(m_learnLength) <= (m_memoryBudgetBytes - 1) / Channels()) return;
    const std::shared_ptr<const LockedFolder> folder = LockedFolder::Open(WideToUtf8(m_tempFolder));
    if (!folder) return;
    // The stores share one LockedFolder, which lives until the last of them lets go. A store whose
    // files cannot be created stays in memory by itself.
    for (std::size_t c = 0; c < Channels(); ++c)
        m_engines[c].Store().OpenTempFiles(folder, c, m_learnLength, channelBudgetBytes);
}

HRESULT FxAmbianceMatch::FinishPass() {
    // Atomic because several channels may fail at the same time; the others still finish.
    std::atomic<bool> failed = false;
    m_workers.ForEachChannel([&](std::size_t c) {
        if (!m_engines[c].Finish()) failed = true;
    });
    return failed ? E_FAIL : S_OK;
}

}  // namespace sonavex
