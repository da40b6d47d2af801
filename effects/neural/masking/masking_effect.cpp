/*
 * Runs one masking engine per channel and leaves the choice of model and engine to derived
 * classes. Configure rebuilds the engines for the current format, with a model shared from the
 * library or, failing that, a session on the fallback graph. ProcessBlock feeds the engines on the
 * workers, or in preview sends a mono mix through the first and copies its output to the other
 * channels. While the last-block switch is on, each call also flushes what the engines hold back.
 */
#include "effects/neural/masking/masking_effect.h"

#include <array>
#include <utility>

#include "effects/neural/common/planes.h"

namespace sonavex::neural {
namespace {

// The hop between frames must fit into 16 bits.
constexpr std::size_t kLongestHop = UINT16_MAX;
constexpr std::size_t kInputHalfFrames = 6;

}  // namespace

MaskingEffect::MaskingEffect(DSP_ID effectId, const MaskingVariant& variant, CModuleHolder library,
                             ModuleHandle module)
    : PlanarEffect(effectId, {.params = variant.params}),
      m_variant(variant),
      m_presets(variant.presets),
      m_library(std::move(library)),
      m_module(module) {}

HRESULT MaskingEffect::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    // SetPreview builds its converter from the input format, which has to be known by then.
    if (!m_initialised) return E_FAIL;
    if (index == m_variant.lastBlockIndex) {
        m_isLastBlock = ReadParam<bool>(value);
    } else if (index == m_variant.previewIndex) {
        SetPreview(ReadParam<bool>(value));
    } else {
        return m_presets.Holds(index) ? m_presets.Set(index, value) : E_INVALIDARG;
    }
    return S_OK;
}

HRESULT MaskingEffect::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (index == m_variant.lastBlockIndex) return WriteParam<bool>(value, m_isLastBlock);
    if (index == m_variant.previewIndex) return WriteParam<bool>(value, m_preview.has_value());
    return m_presets.Holds(index) ? m_presets.Get(index, value) : E_INVALIDARG;
}

HRESULT MaskingEffect::Reset() {
    const CAutoLock lock(m_lock);
    for (const auto& engine : m_engines) engine->Reset();
    // Left on, the switch would make the next stream flush on every call.
    m_isLastBlock = false;
    return S_OK;
}

void MaskingEffect::SetPreview(bool on) {
    // The preview fed the first engine only, which is now ahead of the others.
    if (m_preview && !on && m_engines.size() > 1) {
        for (const auto& engine : m_engines) engine->Reset();
    }
    m_preview.reset();
    // A converter is tied to one input format, so it is built anew even if the preview was already
    // on.
    if (on) m_preview.emplace(m_inputFormat);
}

HRESULT MaskingEffect::Configure() {
    // CreateEngines only adds engines until there is one per channel, so any left over would keep
    // their old frame size.
    m_engines.clear();
    const std::size_t frameSize = m_variant.frameSizeForRate(SampleRate());
    // A frame size of 0 means that the variant does not support the rate.
    if (frameSize == 0 || frameSize / m_variant.hopsPerFrame > kLongestHop) return E_FAIL;
    if (!CreateEngines(frameSize)) return E_FAIL;
    m_isLastBlock = false;
    // Keeps the preview in its present state but rebuilds the converter for the new format.
    SetPreview(m_preview.has_value());
    m_workers.SetChannels(Channels());
    return S_OK;
}

bool MaskingEffect::CreateEngines(std::size_t frameSize) {
    const bool hasLibraryModel = CreateLibraryInference(m_library);
    // The graph is kept across configurations and loaded once. After a failed load it is still
    // null, so the next call tries again.
    if (!hasLibraryModel && !m_graph)
        m_graph = tf::LoadFrozenGraph(m_module, m_variant.fallback.file);
    while (m_engines.size() < Channels()) {
        std::unique_ptr<MaskModel> model = hasLibraryModel
                                               ? ShareLibraryInference()
                                               : OpenTfMaskModel(m_graph, m_variant.fallback);
        if (!model) return false;
        m_engines.push_back(CreateEngine(frameSize, std::move(model)));
    }
    return true;
}

MaskingEffect::BlockFrames MaskingEffect::PreferredBlock() const {
    const std::size_t halfFrame = m_variant.frameSizeForRate(SampleRate()) / 2;
    // Six half frames are three whole ones: a frame size of 2048 asks for 6 * 1024 = 6144 input
    // frames.
    return {kInputHalfFrames * halfFrame, m_variant.outputHalfFrames * halfFrame};
}

HRESULT MaskingEffect::ProcessBlock(PlanarBlock& block) {
    if (m_preview) {
        ProcessPreview(*m_preview, block);
        return S_OK;
    }
    m_workers.ForEachChannel([&](std::size_t channel) {
        const std::size_t frames = RunEngine(channel, block.In(channel), block.Out(channel));
        if (channel == 0) block.producedFrames = frames;  // the same in every channel
    });
    return S_OK;
}

void MaskingEffect::ProcessPreview(CPreviewConverter& converter, PlanarBlock& block) const {
    std::array<const float*, kMaxChannels> planes{};
    for (std::size_t c = 0; c < block.channels; ++c) planes[c] = block.In(c).data();
    std::span<const float> mono;
    // An empty block skips the conversion but still reaches the engine, so that held-back audio
    // can be flushed without new input.
    if (block.frames > 0)
        mono = converter.Convert(block.frames, std::span(planes).first(block.channels));
    block.producedFrames = RunEngine(0, mono, block.Out(0));
    SpreadOutput(block, {0, block.channels});
}

std::size_t MaskingEffect::RunEngine(std::size_t channel, std::span<const float> in,
                                     std::span<float> out) const {
    MaskingEngine& engine = *m_engines[channel];
    const std::size_t written = engine.Feed(in, out, m_presets.Current());
    // Flush writes directly behind what Feed wrote, and the sum of both is the channel's frame
    // count.
    return m_isLastBlock ? written + engine.Flush(out.subspan(written), m_presets.Current())
                         : written;
}

}  // namespace sonavex::neural
