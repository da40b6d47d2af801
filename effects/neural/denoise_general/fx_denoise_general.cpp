/*
 * Splits the channels into lanes of one or two and gives each lane an engine with its own model.
 * Configure builds the lanes for the current format, asking the library's factory first and
 * falling back to the TensorFlow graph. ProcessBlock spreads the lanes over the workers, or in
 * preview sends a single mix through the first lane. Settings reach an engine at the start of its
 * next run, because the current preset is handed over each time.
 */
#include "effects/neural/denoise_general/fx_denoise_general.h"

#include <utility>

#include "dsp/scratch.h"
#include "effects/neural/common/sample_rates.h"
#include "effects/neural/denoise_general/inference_tf.h"
#include "effects/neural/tensorflow/scrambling.h"
#include "sonavex/params/denoise_general.h"

namespace sonavex {
namespace {

using namespace neural;

constexpr RemovalSettings kDefaults{.strengthPercent = 100, .levelPercent = 20};

constexpr ParamSpec kParams[] = {
    PercentParam(210, kDefaults.strengthPercent),
    PercentParam(211, kDefaults.levelPercent),
    PresetParam(212),
    SwitchParam(213),
};

constexpr PresetField<RemovalSettings> kFields[] = {
    {&RemovalSettings::strengthPercent, 0, 100},
    {&RemovalSettings::levelPercent, 0, 100},
};

constexpr tf::ModelFile kTfModelFile{L"tqlo.vrem", tf::DescrambleBuffer};
// The fallback model reports twice this, 1282 values per frame, for the real and imaginary parts.
constexpr uint32_t kTfModelBins = 641;
constexpr uint32_t kHostBlocksPerModelBlock = 100;

/// In an even layout all channels form pairs but the third and fourth, the centre and the LFE.
std::vector<ChannelGroup> GroupsOf(std::size_t channels) {
    // Six channels give the pairs 0-1 and 4-5, with 2 and 3 on their own; five channels give five
    // single groups. The loop step reads the group just pushed, so each pass must push one.
    std::vector<ChannelGroup> groups;
    for (std::size_t first = 0; first < channels; first += groups.back().count) {
        const bool isPair = channels % 2 == 0 && first != 2 && first != 3;
        groups.push_back({first, isPair ? 2u : 1u});
    }
    return groups;
}

// The effect keeps only a reference to its variant, so a variant needs static lifetime or at least
// must outlive the effect. Both frame sizes last about 29 ms (1280 / 44100 and 1394 / 48000),
// which keeps the timing that a model sees nearly equal at either rate.
constexpr DenoiseVariant kVariant{
    .params = kParams,
    .presets = {.fields = kFields, .builtIn = kDefaults, .custom = RemovalSettings{0, 0}},
    .previewIndex = params::denoise_general::kPreview,
    .factoryName = dnsgnr::kDenoiseGeneralFactory,
    .frameSizeAt44100 = 1280,
    .frameSizeAt48000 = 1394,
};

}  // namespace

FxDenoiseGeneral::FxDenoiseGeneral(DSP_ID effectId) : FxDenoiseGeneral(effectId, kVariant) {}

FxDenoiseGeneral::FxDenoiseGeneral(DSP_ID effectId, const DenoiseVariant& variant)
    : PlanarEffect(effectId, {.params = variant.params, .takesNullWhenEmpty = true}),
      m_variant(variant),
      m_presets(variant.presets) {}

HRESULT FxDenoiseGeneral::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (m_presets.Holds(index)) return m_presets.Set(index, value);
    m_presets.Customise();  // even for an index that is refused
    if (index != m_variant.previewIndex) return E_INVALIDARG;
    SetPreview(ReadParam<bool>(value));
    return S_OK;
}

// Unlike SetParam, this also answers before initialisation.
HRESULT FxDenoiseGeneral::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (m_presets.Holds(index)) return m_presets.Get(index, value);
    return index == m_variant.previewIndex ? WriteParam<bool>(value, m_preview) : E_INVALIDARG;
}

HRESULT FxDenoiseGeneral::Reset() {
    const CAutoLock lock(m_lock);
    for (Lane& lane : m_lanes) lane.engine->Reset();
    return S_OK;
}

// Call with m_lock held. Without the reset the lanes would hold back different amounts, and
// ProcessBlock could no longer take the first lane's frame count for the rest. A single lane has
// nothing to fall out of step with.
void FxDenoiseGeneral::SetPreview(bool on) {
    // The preview fed the first engine only, which is now ahead of the others.
    if (m_preview && !on && m_lanes.size() > 1) {
        for (Lane& lane : m_lanes) lane.engine->Reset();
    }
    m_preview = on;
}

dnsgnr::DenoiseGeneralConfig FxDenoiseGeneral::Config() const {
    const uint32_t rate = BaseRateOf(SampleRate());
    return dnsgnr::ConfigWithFrameSize(
        rate, rate == 44100 ? m_variant.frameSizeAt44100 : m_variant.frameSizeAt48000);
}

// Called once per lane, since a model carries state from block to block and must not hear two
// signals. A library model with an unusable shape is dropped here and replaced by the fallback.
FxDenoiseGeneral::Model FxDenoiseGeneral::GetInference() const {
    Model model(CallFactory<dnsgnr::InferenceFactory>(m_library, m_variant.factoryName));
    if (model && dnsgnr::HasUsableShape(*model)) return model;
    return CreateTfInference();
}

FxDenoiseGeneral::Model FxDenoiseGeneral::CreateTfInference() const {
    return dnsgnr::InferenceTf::Create(ThisModule(), kTfModelFile, kTfModelBins);
}

std::unique_ptr<dnsgnr::DenoiseGeneral2> FxDenoiseGeneral::CreateEngine(
    Model model, ResamplingEngine::Side side) const {
    return std::make_unique<dnsgnr::DenoiseGeneral2>(std::move(model), Config(), SampleRate(),
                                                     side);
}

HRESULT FxDenoiseGeneral::CheckFormat(const AudioFormat& format) const {
    return CheckResamplable(format);
}

HRESULT FxDenoiseGeneral::Configure() {
    // The old lanes go first, so a failure below leaves none that were built for another format.
    // The new ones are collected aside and take effect only when every lane has its model.
    m_lanes.clear();
    std::vector<Lane> lanes;
    for (const ChannelGroup& group : GroupsOf(Channels())) {
        Model model = GetInference();
        if (!model) return E_FAIL;
        const auto side =
            group.count == 2 ? ResamplingEngine::Side::kCarried : ResamplingEngine::Side::kNone;
        lanes.push_back({group, CreateEngine(std::move(model), side)});
    }
    m_lanes = std::move(lanes);
    // The workers count lanes, not channels: six channels make four lanes.
    m_workers.SetChannels(m_lanes.size());
    return S_OK;
}

FxDenoiseGeneral::BlockFrames FxDenoiseGeneral::PreferredBlock() const {
    // The output is offered twice the input's room because the number of frames that come out
    // varies from call to call.
    const std::size_t frames = Config().StreamFramesInPart(SampleRate(), kHostBlocksPerModelBlock);
    return {frames, 2 * frames};
}

HRESULT FxDenoiseGeneral::ProcessBlock(PlanarBlock& block) {
    if (m_preview) {
        block.producedFrames = RunPreview(m_lanes.front(), block);
        return S_OK;
    }
    std::size_t produced = 0;  // the same in every lane
    m_workers.ForEachChannel([&](std::size_t lane) {
        const std::size_t frames = RunLane(m_lanes[lane], block);
        // One lane alone writes the shared count, so workers that run side by side do not race for
        // it.
        if (lane == 0) produced = frames;
    });
    block.producedFrames = produced;
    return S_OK;
}

// The block is taken by value, which gives each lane a producedFrames of its own while several
// lanes run at once.
std::size_t FxDenoiseGeneral::RunLane(Lane& lane, PlanarBlock block) const {
    const std::size_t first = lane.channels.first;
    lane.engine->Configure(m_presets.Current());
    if (lane.channels.count == 1) {
        return lane.engine->ProcessOrDrain(block.In(first), block.Out(first));
    }
    const std::span<float> mid = Scratch(lane.mix, block.frames);
    const std::span<float> side = Scratch(lane.side, block.frames);
    SplitPair(block, first, mid, side);
    // The two output planes first receive the processed mid and side, and JoinPair turns them back
    // into the channels in place. The count must be stored before that, as it can differ from
    // block.frames and JoinPair gets it only through the block.
    block.producedFrames =
        lane.engine->ProcessOrDrain(mid, block.Out(first), side, block.Out(first + 1));
    JoinPair(block, first);
    return block.producedFrames;
}

/// The mean of all channels, heard by the first lane alone, in every channel.
std::size_t FxDenoiseGeneral::RunPreview(Lane& lane, PlanarBlock block) const {
    const ChannelGroup all{0, block.channels};
    const std::span<float> mix = Scratch(lane.mix, block.frames);
    MixToMean(block, all, mix);
    lane.engine->Configure(m_presets.Current());
    // Only plane 0 is processed; SpreadOutput then copies it, so it has to follow the stored
    // count.
    block.producedFrames = lane.engine->ProcessOrDrain(mix, block.Out(0));
    SpreadOutput(block, all);
    return block.producedFrames;
}

}  // namespace sonavex
