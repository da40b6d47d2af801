/*
 * Runs one autoregressive de-click engine per channel behind a planar effect interface with
 * presets. Configure builds the engines from the active preset, and later parameter changes go to
 * every engine, even those idle while channels are linked. Each block goes through the engines
 * into per-channel queues, from which output is delivered; an engine appends whole hops, so a
 * block may add nothing. With linked channels only the first engine runs, and its output is copied
 * to the others.
 */
#include "effects/restoration/declick_ar/fx_de_click.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/system/machine.h"
#include "sonavex/params/de_click_ar.h"

namespace sonavex {
namespace {

using namespace declick_ar;
using namespace params::de_click_ar;

/// For all channels together, unless there are more channels. On speech, the work space of each
/// thread grows to about ten megabytes.
constexpr std::size_t kMaxThreads = 4;
/// Shorter blocks seldom complete a hop, and are not worth waking the workers for.
constexpr std::size_t kFewestFramesToFork = 256;

constexpr ParamSpec kParams[] = {
    {203, ValueType::kFloat, Display::kRange, Unit::kNone, kMaxThreshold, kMinThreshold, 0.1, 2.0},
    {204, ValueType::kUint32, Display::kRange, Unit::kNone, kMaxMergeDistance, kMinMergeDistance, 1,
     20},
    {205, ValueType::kUint32, Display::kRange, Unit::kNone, kMaxClickLength, kMinClickLength, 1,
     100},
    {206, ValueType::kInt32, Display::kList, Unit::kNone, kCustomPreset, 0, 1, 0},
    {207, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
};

constexpr DeclickPreset kPresets[kCustomPreset] = {
    {2.0f, 25, 150}, {1.5f, 10, 100}, {3.0f, 50, 200}};

}  // namespace

FxDeClick::FxDeClick()
    : PlanarEffect(DSP_ID_DECLICK_AR, {.params = kParams, .takesNullWhenEmpty = true}),
      m_custom(kPresets[0]) {}

HRESULT FxDeClick::Configure() {
    // The thread budget is divided among the engines, with at least one each: four threads give
    // two to each of two channels, but one to each of three.
    const std::size_t threads = std::min<std::size_t>(ProcessorCount(), kMaxThreads);
    m_engines.resize(Channels());
    for (auto& engine : m_engines) {
        engine = std::make_unique<CArDeclickChannel>(
            Preset().clickLength, std::max<std::size_t>(threads / Channels(), 1));
    }
    // The engines' constructor takes only the click length, so new ones hold default detection
    // settings until this call.
    ApplyDetection();
    m_output.SetChannels(Channels());
    m_workers.SetChannels(Channels());
    return S_OK;
}

HRESULT FxDeClick::Reset() {
    const CAutoLock lock(m_lock);
    return m_initialised ? Configure() : S_OK;
}

HRESULT FxDeClick::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kThreshold:
            // A NaN would pass through the engine's std::clamp, and no sample would then exceed
            // the detection limit. Checking before PresetForEditing also leaves the active preset
            // alone on failure.
            if (!std::isfinite(ReadParam<float>(value))) return E_INVALIDARG;
            PresetForEditing().threshold = ReadParam<float>(value);
            ApplyDetection();
            return S_OK;
        case kMergeDistance:
            // Stored as given and clamped only in the engines: 80 stays 80 in the preset, but
            // works as 50.
            PresetForEditing().mergeDistance = ReadParam<int32_t>(value);
            ApplyDetection();
            return S_OK;
        case kClickLength:
            PresetForEditing().clickLength = ReadParam<int32_t>(value);
            RestartEngines();
            return S_OK;
        case kPreset: return SelectPreset(ReadParam<uint32_t>(value));
        case kLinkChannels: SetLink(ReadParam<bool>(value)); return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxDeClick::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kThreshold: return WriteParam<float>(value, Preset().threshold);
        case kMergeDistance: return WriteParam<int32_t>(value, Preset().mergeDistance);
        case kClickLength: return WriteParam<int32_t>(value, Preset().clickLength);
        case kPreset: return WriteParam<uint32_t>(value, m_preset_index);
        case kLinkChannels: return WriteParam<bool>(value, m_link_channels);
        default: return E_INVALIDARG;
    }
}

const DeclickPreset& FxDeClick::Preset() const {
    return m_preset_index == kCustomPreset ? m_custom : kPresets[m_preset_index];
}

DeclickPreset& FxDeClick::PresetForEditing() {
    // The copy must come before the index changes, since Preset() would otherwise return m_custom
    // itself and the values of the preset being edited would be lost.
    m_custom = Preset();
    m_preset_index = kCustomPreset;
    return m_custom;
}

HRESULT FxDeClick::SelectPreset(uint32_t index) {
    if (index == m_preset_index) return S_FALSE;
    // Preset() indexes the table with this value unchecked, so it must be rejected before it is
    // stored.
    if (index > kCustomPreset) return E_INVALIDARG;
    m_preset_index = index;
    ApplyDetection();
    RestartEngines();
    return S_OK;
}

void FxDeClick::SetLink(bool linked) {
    // The other engines stood still while the channels were linked.
    if (std::exchange(m_link_channels, linked) && !linked) {
        // ContinueFrom copies only the stream, whose buffers are sized by the model order. That
        // fits because RestartEngines keeps the click length equal in all engines.
        for (std::size_t c = 1; c < m_engines.size(); ++c)
            m_engines[c]->ContinueFrom(*m_engines[0]);
    }
}

void FxDeClick::ApplyDetection() {
    for (const auto& engine : m_engines) {
        engine->SetThreshold(Preset().threshold);
        engine->SetMergeDistance(Preset().mergeDistance);
    }
}

void FxDeClick::RestartEngines() {
    for (const auto& engine : m_engines) engine->Reinit(Preset().clickLength);
}

HRESULT FxDeClick::ProcessBlock(PlanarBlock& block) {
    if (m_link_channels) {
        // The queue may still hold earlier output that the other channels already have. With 100
        // samples held and 904 added, only those 904 are copied.
        const std::size_t held = m_output[0].Size();
        RunEngine(block, 0);
        for (std::size_t c = 1; c < block.channels; ++c)
            m_output[c].Push(m_output[0].View().subspan(held));
    } else if (block.frames < kFewestFramesToFork) {
        for (std::size_t c = 0; c < block.channels; ++c) RunEngine(block, c);
    } else {
        // Each call touches only its own channel's engine and queue, so the calls can run at the
        // same time.
        m_workers.ForEachChannel([&](std::size_t c) { RunEngine(block, c); });
    }
    m_output.Deliver(block);
    return S_OK;
}

void FxDeClick::RunEngine(const PlanarBlock& block, std::size_t channel) {
    // An empty block asks for the tail: each one feeds silence or waiting input until the stream
    // is used up.
    if (block.frames > 0) {
        m_engines[channel]->Process(block.In(channel), m_output[channel]);
    } else {
        m_engines[channel]->Flush(m_output[channel]);
    }
}

}  // namespace sonavex
