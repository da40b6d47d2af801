/*
 * Works in two passes over the same sound. In analyse mode blocks are only scanned, with one
 * detector per channel, and Reset turns the lowest ceiling found into the threshold, which
 * SetThresholdDb hands to the engines. In restore mode each channel runs through its own engine
 * into the output queue, and Reset drops what is still held. Leaving analyse mode concludes
 * nothing, so Reset has to come first.
 */
#include "effects/restoration/declip/fx_de_clip.h"

#include "dsp/decibels.h"

namespace sonavex {
namespace {

using namespace params::de_clip;

constexpr float kLowestThresholdDb = -64.0f;
constexpr uint32_t kHighestLevel = 2;

constexpr ParamSpec kParams[] = {
    {133, ValueType::kInt32, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {134, ValueType::kFloat, Display::kPlain, Unit::kDecibels, 0.0, kLowestThresholdDb, 0.1, 0.0},
    {135, ValueType::kInt32, Display::kList, Unit::kNone, kHighestLevel, 0, 1, 1},
    {136, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
};

}  // namespace

FxDeClip::FxDeClip()
    : PlanarEffect(DSP_ID_DECLIP,
                   {.params = kParams, .takesInterleaved = true, .alwaysNeedsOutBytes = true}) {}

// New engines start at 0 dB with at least three passes, so the stored threshold and level must be
// handed to them again.
HRESULT FxDeClip::Configure() {
    m_engines.assign(Channels(), declip::CDeclipper(SampleRate()));
    m_output.SetChannels(Channels());
    SetThresholdDb(m_thresholdDb);
    return SetLevel(m_level);
}

// Needs the engines from Configure. At 48000 Hz a frame is 2048 samples and a hop 512, which gives
// 2048 and 4608.
PlanarEffect::BlockFrames FxDeClip::PreferredBlock() const {
    const declip::CDeclipper& engine = m_engines.front();
    return {engine.GetFrameSize(), 2 * engine.GetFrameSize() + engine.GetHop()};
}

PlanarEffect::Output FxDeClip::OutputKind() const {
    return m_mode == kAnalyse ? Output::kNone : Output::kVariable;
}

HRESULT FxDeClip::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kMode: return SetMode(ReadParam<uint32_t>(value));
        case kThreshold: return SetThresholdDb(ReadParam<float>(value));
        case kLevel: return SetLevel(ReadParam<uint32_t>(value));
        case kFlush:
            // Checked as a byte first, since a bool can hold only 0 or 1.
            if (ReadParam<uint8_t>(value) > 1) return E_INVALIDARG;
            m_flushOnBlock = ReadParam<bool>(value);
            return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxDeClip::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kMode: return WriteParam<uint32_t>(value, m_mode);
        case kThreshold: return WriteParam<float>(value, m_thresholdDb);
        case kLevel: return WriteParam<uint32_t>(value, m_level);
        case kFlush: return WriteParam<bool>(value, m_flushOnBlock);
        default: return E_INVALIDARG;
    }
}

HRESULT FxDeClip::SetMode(uint32_t mode) {
    if (mode > kRestore) return E_INVALIDARG;
    m_mode = mode;
    // Forgets earlier peaks and levels, even when analyse mode was already on. Reset does not do
    // this.
    if (mode == kAnalyse) m_detectors = {};
    return S_OK;
}

HRESULT FxDeClip::SetThresholdDb(float thresholdDb) {
    const bool inRange = thresholdDb >= kLowestThresholdDb && thresholdDb <= 0.0f;
    if (!inRange) return E_INVALIDARG;
    m_thresholdDb = thresholdDb;
    for (declip::CDeclipper& engine : m_engines) engine.SetThresholdDb(thresholdDb);
    return S_OK;
}

HRESULT FxDeClip::SetLevel(uint32_t level) {
    if (level > kHighestLevel) return E_INVALIDARG;
    m_level = level;
    // Levels 0, 1 and 2 allow at least one, two and three passes.
    for (declip::CDeclipper& engine : m_engines) engine.SetMinPasses(static_cast<int>(level) + 1);
    return S_OK;
}

HRESULT FxDeClip::Reset() {
    const CAutoLock lock(m_lock);
    if (m_mode == kAnalyse) {
        ConcludeAnalysis();
    } else {
        for (declip::CDeclipper& engine : m_engines) engine.Reset();
        m_output.Clear();
    }
    return S_OK;
}

/// The lowest ceiling of any channel wins. One above full scale is reported, but not applied.
void FxDeClip::ConcludeAnalysis() {
    // 0 stands for no ceiling yet, so levels of 0.5, 0 and 0.8 give 0.5.
    float lowest = 0.0f;
    for (std::size_t c = 0; c < Channels(); ++c) {
        const float level = m_detectors[c].Conclude();
        if (level > 0.0f && (lowest == 0.0f || level < lowest)) lowest = level;
    }
    // Stored directly, because SetThresholdDb returns early above 0 dB: a ceiling of 1.2 reads
    // back as about 1.6 dB while the engines keep their old threshold.
    m_thresholdDb = lowest > 0.0f ? GainToDb(lowest) : 0.0f;
    SetThresholdDb(m_thresholdDb);
}

HRESULT FxDeClip::ProcessBlock(PlanarBlock& block) {
    if (m_mode == kAnalyse) {
        for (std::size_t c = 0; c < block.channels; ++c) m_detectors[c].Scan(block.In(c));
        return S_OK;
    }
    for (std::size_t c = 0; c < block.channels; ++c) {
        m_engines[c].Process(block.In(c), m_output[c]);
        // Flush pads out and empties the engine, so the block's last samples come out with it and
        // the next block starts a new stream.
        if (m_flushOnBlock) m_engines[c].Flush(m_output[c]);
    }
    m_output.Deliver(block);
    return S_OK;
}

}  // namespace sonavex
