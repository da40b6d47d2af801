#include "effects/neural/common/resampling_engine.h"

#include <algorithm>
#include <utility>

namespace sonavex::neural {
namespace {

/// Long input is taken in chunks, so that it never lies about whole at the internal rate.
constexpr uint32_t kChunksPerBlock = 32;

}  // namespace

std::size_t BlockLayout::StreamFramesInPart(uint32_t streamRate, uint32_t parts) const {
    const float ratio = static_cast<float>(streamRate) / static_cast<float>(internalRate);
    const float part = static_cast<float>(hop * framesPerBlock) / static_cast<float>(parts);
    return std::max<std::size_t>(static_cast<std::size_t>(ratio * part), 1);
}

ResamplingEngine::ResamplingEngine(const BlockLayout& layout, uint32_t streamRate)
    : m_layout(layout),
      m_streamRate(streamRate),
      m_framer(layout.frameSize, layout.hop),
      m_gathering(layout.framesPerBlock, 2 * Bins()),
      m_block(layout.framesPerBlock, 2 * Bins()),
      m_spectrum(2 * Bins()),
      m_silence(layout.StreamFramesInPart(streamRate, kChunksPerBlock)) {
    Restart();
}

std::size_t ResamplingEngine::Process(std::span<const float> in, std::span<float> out) {
    const std::size_t chunk = m_silence.size();
    for (std::size_t done = 0; done < in.size(); done += chunk)
        TakeIn(in.subspan(done, std::min(chunk, in.size() - done)));
    m_heldBack += in.size();
    return GiveOut(out);
}

std::size_t ResamplingEngine::Drain(std::span<float> out) {
    if (m_heldBack == 0) return 0;
    std::size_t written = GiveOut(out);
    while (written < out.size() && m_heldBack > 0) {
        TakeIn(m_silence);
        written += GiveOut(out.subspan(written));
    }
    if (m_heldBack == 0) Reset();
    return written;
}

void ResamplingEngine::Reset() {
    m_framer.Reset();
    for (m_gathered = 0; m_gathered < m_layout.contextFrames; ++m_gathered)
        std::ranges::fill(m_gathering[m_gathered], 0.0f);
    m_nextFrame = m_endFrame = 0;
    m_ready.Clear();
    m_heldBack = 0;
}

void ResamplingEngine::Restart() {
    m_toInternalRate = {};
    m_toStreamRate = {};
    m_toInternalRate.InitFloat(1, m_streamRate, m_layout.internalRate);
    m_toStreamRate.InitFloat(1, m_layout.internalRate, m_streamRate);
    Reset();
}

void ResamplingEngine::TakeIn(std::span<const float> in) {
    m_toInternalRate.Process(in, m_framer.Input());
    while (m_framer.HasFrame()) {
        m_framer.NextFrame(m_gathering[m_gathered++]);
        if (m_gathered == m_layout.framesPerBlock) CompleteBlock();
    }
}

void ResamplingEngine::CompleteBlock() {
    while (HasUnfinishedFrames()) SynthesiseFrame();
    std::swap(m_block, m_gathering);

    const std::size_t shared = 2 * m_layout.contextFrames;
    for (m_gathered = 0; m_gathered < shared; ++m_gathered)
        m_gathering.SetRow(m_gathered, m_block[m_block.Rows() - shared + m_gathered]);

    RunModel(m_block);
    m_nextFrame = m_layout.contextFrames;
    m_endFrame = m_block.Rows() - m_layout.contextFrames;
}

void ResamplingEngine::SynthesiseFrame() {
    const std::size_t frame = m_nextFrame++;
    FinishFrame(frame, m_block[frame], m_spectrum);
    m_toStreamRate.Process(m_framer.OverlapAdd(m_spectrum), m_ready);
}

std::size_t ResamplingEngine::GiveOut(std::span<float> out) {
    out = out.first(std::min(out.size(), m_heldBack));
    while (m_ready.Size() < out.size() && HasUnfinishedFrames()) SynthesiseFrame();
    const std::size_t written = m_ready.Pop(out);
    m_heldBack -= written;
    return written;
}

}  // namespace sonavex::neural
