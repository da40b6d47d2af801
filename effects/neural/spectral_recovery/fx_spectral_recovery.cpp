/*
 * Runs one recovery engine per channel over planar blocks, or feeds a learner that sets the cutoff
 * from the audio. Parameter calls change the presets, the preview flag or the learner under
 * m_lock, and ProcessBlock picks its path from that state: learning first, then preview, then the
 * normal run. Learning and preview both work on a mono mix of the channels. The engines depend on
 * the rate and the channel count, so Configure drops them and a later block builds new ones.
 */
#include "effects/neural/spectral_recovery/fx_spectral_recovery.h"

#include <utility>

#include "effects/neural/common/planes.h"
#include "effects/neural/common/sample_rates.h"
#include "sonavex/params/spectral_recovery.h"

namespace sonavex {
namespace {

using namespace neural;
using namespace params::spectral_recovery;

// Both limits are shared by the parameter range, the preset field and the learner, so a learned
// cutoff is a value that the parameter can hold.
constexpr uint32_t kLowestCutoffHz = 4500;
constexpr uint32_t kHighestCutoffHz = 20000;
constexpr RecoverySettings kDefaults{
    .cutoffHz = kLowestCutoffHz, .crossfadeSteps = 20, .gainPercent = 100};
constexpr uint32_t kHostBlocksPerModelBlock = 25;

constexpr ParamSpec kParams[] = {
    {228, ValueType::kInt32, Display::kRange, Unit::kHertz, kHighestCutoffHz, kLowestCutoffHz, 1,
     kDefaults.cutoffHz},
    PercentParam(229, kDefaults.crossfadeSteps),
    PercentParam(230, kDefaults.gainPercent),
    PresetParam(231),
    SwitchParam(232),
    SwitchParam(233),
};

// The engine subtracts 1 from the cutoff's bin number, so the lower limit must stay well above
// zero; 4500 Hz is bin 96.
constexpr PresetField<RecoverySettings> kFields[] = {
    {&RecoverySettings::cutoffHz, kLowestCutoffHz, kHighestCutoffHz},
    {&RecoverySettings::crossfadeSteps, 0, 100},
    {&RecoverySettings::gainPercent, 0, 100},
};

/// Overwrites the host's first input plane.
void MixIntoFirstPlane(const PlanarBlock& block) {
    // An empty block has no samples to mix, and a mono one already is its own mean.
    if (block.frames > 0 && block.channels > 1)
        MixToMean(block, {0, block.channels},
                  {reinterpret_cast<float*>(block.inPlanes[0]), block.frames});
}

/// A block's work takes more than the limit beyond 768000 samples a second in all channels, where
/// the model's frames grow, as measured.
constexpr double kHeldSeconds =
    static_cast<double>(kMostBytesPerFormat) / (sizeof(float) * 768000.0);

}  // namespace

FxSpectralRecovery::FxSpectralRecovery(DSP_ID effectId)
    : PlanarEffect(effectId, {.params = kParams, .takesNullWhenEmpty = true}),
      m_presets({.fields = kFields,
                 .builtIn = kDefaults,
                 .custom = RecoverySettings{kLowestCutoffHz, 0, 0}}) {}

HRESULT FxSpectralRecovery::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (m_presets.Holds(index)) return m_presets.Set(index, value);
    m_presets.Customise();  // even for an index that is refused
    switch (index) {
        case kPreview: SetPreview(ReadParam<bool>(value)); return S_OK;
        case kLearn: return SetLearning(ReadParam<bool>(value));
        default: return E_INVALIDARG;
    }
}

HRESULT FxSpectralRecovery::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kPreview: return WriteParam<bool>(value, m_preview);
        case kLearn: return WriteParam<bool>(value, m_learner.has_value());
        default: return m_presets.Holds(index) ? m_presets.Get(index, value) : E_INVALIDARG;
    }
}

HRESULT FxSpectralRecovery::Reset() {
    const CAutoLock lock(m_lock);
    // Audio still held in the engines is dropped with them. The settings, the preview flag and the
    // learner's average are kept.
    m_engines.clear();
    return S_OK;
}

void FxSpectralRecovery::SetPreview(bool on) {
    // The preview fed the first engine only, which is now ahead of the others.
    if (m_preview && !on && m_engines.size() > 1) {
        for (const auto& engine : m_engines) engine->Reset();
    }
    m_preview = on;
}

HRESULT FxSpectralRecovery::SetLearning(bool on) {
    // Switching on while already learning starts a new average, since the old learner goes first.
    // Switching off succeeds at any rate, as it returns before the rate is checked.
    m_learner.reset();
    if (!on) return S_OK;
    if (SampleRate() < CSpectrumLearner::kLowestRate) return E_INVALIDARG;
    m_learner.emplace(kLowestCutoffHz, kHighestCutoffHz, SampleRate());
    return S_OK;
}

HRESULT FxSpectralRecovery::CheckFormat(const AudioFormat& format) const {
    // kHeldSeconds is chosen so that 768000 samples a second of 4-byte floats, such as 8 channels
    // at 96 kHz, come to exactly kMostBytesPerFormat over that time.
    if (!FitsInMemory(format, kHeldSeconds)) return E_INVALIDARG;
    return CheckResamplable(format);
}

HRESULT FxSpectralRecovery::Configure() {
    m_engines.clear();
    // The argument is read before SetLearning empties the learner, so learning that was on starts
    // afresh with frames sized for the new rate, and learning that was off stays off.
    SetLearning(m_learner.has_value());  // a rate too low for it ends the learning
    m_workers.SetChannels(Channels());
    return S_OK;
}

FxSpectralRecovery::BlockFrames FxSpectralRecovery::PreferredBlock() const {
    const std::size_t frames = SpectralRecoveryConfigFor(SampleRate())
                                   .StreamFramesInPart(SampleRate(), kHostBlocksPerModelBlock);
    return {frames, 2 * frames};
}

bool FxSpectralRecovery::CreateEngines() {
    // Filled locally and moved into m_engines only when complete. A failure on a later channel
    // thus leaves m_engines empty, and the next block tries again instead of running with too few
    // engines.
    std::vector<std::unique_ptr<CSpectralRecoveryEngine>> engines;
    while (engines.size() < Channels()) {
        ModelPtr<SpectralRecoveryModel> model(CallFactory<SpectralRecoveryFactory>(
            m_library, kSpectralRecoveryFactory, SpectralRecoveryModel::kBins));
        // The shape is checked before the engine is built, because the engine sizes its buffers
        // from it and writes a row per frame without further checks.
        if (!model || !CSpectralRecoveryEngine::HasUsableShape(*model)) return false;
        engines.push_back(
            std::make_unique<CSpectralRecoveryEngine>(std::move(model), SampleRate()));
    }
    m_engines = std::move(engines);
    return true;
}

HRESULT FxSpectralRecovery::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                          uint8_t* const* outPlanes, int32_t* outBytes) {
    const HRESULT result = PlanarEffect::ProcessPlanar(inPlanes, inBytes, outPlanes, outBytes);
    // ProcessBlock fails this way when the engines cannot be made, and the caller must then see no
    // output bytes.
    if (result == E_FAIL && outBytes) *outBytes = 0;
    return result;
}

HRESULT FxSpectralRecovery::ProcessBlock(PlanarBlock& block) {
    // Learning returns before the engines are touched and produces no audio. The estimate is
    // written to the settings after each block, so the host can follow it by reading the cutoff.
    if (m_learner) {
        MixIntoFirstPlane(block);
        m_learner->Feed(block.In(0));
        m_presets.Customise().cutoffHz = m_learner->EstimateCutoff();
        return S_OK;
    }
    if (m_engines.empty() && !CreateEngines()) return E_FAIL;

    if (m_preview) {
        MixIntoFirstPlane(block);
        // One engine handles the mix and its output is then copied to the other channels. The
        // other engines stand still meanwhile, which is why SetPreview resets them all afterwards.
        block.producedFrames = RunEngine(0, block);
        SpreadOutput(block, {0, block.channels});
        return S_OK;
    }
    m_workers.ForEachChannel([&](std::size_t channel) {
        const std::size_t frames = RunEngine(channel, block);
        if (channel == 0) block.producedFrames = frames;  // the same in every channel
    });
    return S_OK;
}

std::size_t FxSpectralRecovery::RunEngine(std::size_t channel, const PlanarBlock& block) const {
    // Settings are handed over before each block, so a changed parameter takes effect from the
    // next one without rebuilding the engine.
    m_engines[channel]->Configure(m_presets.Current());
    return m_engines[channel]->ProcessOrDrain(block.In(channel), block.Out(channel));
}

}  // namespace sonavex
