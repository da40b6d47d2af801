/*
 * Turns fed samples into blocks of spectra, lets the derived class's model process a full block,
 * and overlap-adds the result into a queue of finished samples. Control runs from GatherFrames to
 * Synthesize to GiveOut, with m_gathered keeping a partly filled block between calls. m_heldBack
 * counts the samples taken in but not yet given out, and it caps the output so that padding does
 * not lengthen the stream. Callers use Feed while input lasts, then Flush until nothing is held
 * back.
 */
#include "effects/neural/masking/masking_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonavex::neural {

// Bins() reads m_framer, so the framer must stay declared ahead of both tables. A row holds two
// floats for a bin, the real and the imaginary part.
MaskingEngine::MaskingEngine(Design design)
    : m_framer(design.frameSize, design.hop, design.weighting),
      m_restorer(std::move(design.exponents), 4.0f / static_cast<float>(design.frameSize + 1)),
      m_floorDbPerPercent(design.floorDbPerPercent),
      m_block(design.framesPerBlock, 2 * Bins()),
      m_processed(design.framesPerBlock, 2 * Bins()) {}

std::size_t MaskingEngine::Feed(std::span<const float> in, std::span<float> out,
                                const RemovalSettings& settings) {
    m_framer.Input().Push(in);
    m_heldBack += in.size();
    if (!in.empty()) m_isPadded = false;
    if (GatherFrames()) Synthesize(settings);

    const std::size_t hop = m_framer.Hop();
    // Rounds the input length up to whole hops: with a hop of 256, 300 samples allow (300 + 255) /
    // 256 * 256 = 512.
    return GiveOut(out.first(std::min(out.size(), (in.size() + hop - 1) / hop * hop)));
}

std::size_t MaskingEngine::Flush(std::span<float> out, const RemovalSettings& settings) {
    if (m_heldBack == 0) return 0;
    while (m_ready.Size() < std::min(out.size(), m_heldBack)) {
        if (!GatherFrames()) CompleteLastBlock();
        Synthesize(settings);
    }
    const std::size_t written = GiveOut(out);
    // Reset is virtual, so the state of a derived class is cleared here too.
    if (m_heldBack == 0) Reset();
    return written;
}

void MaskingEngine::Reset() {
    m_framer.Reset();
    m_restorer.ClearHistory();
    m_gathered = 0;
    m_ready.Clear();
    m_heldBack = 0;
    m_isPadded = false;
}

bool MaskingEngine::GatherFrames() {
    while (m_gathered < m_block.Rows() && m_framer.HasFrame())
        m_framer.NextFrame(m_block[m_gathered++]);
    return m_gathered == m_block.Rows();
}

/// A frame of silence pushes the last samples through. The rest of the block repeats its own
/// frames, which is nearer to what a model expects than silence.
void MaskingEngine::CompleteLastBlock() {
    // Without silence after the last input, its tail would not fill a frame. An empty block needs
    // more silence even after that, because the loop below must have a row to repeat.
    if (!m_isPadded || m_gathered == 0) m_framer.Input().PushZeros(m_framer.FrameSize());
    m_isPadded = true;
    GatherFrames();
    // The source runs on into rows just copied: with 3 of 8 rows gathered, the block becomes 0, 1,
    // 2, 0, 1, 2, 0, 1.
    for (std::size_t source = 0; m_gathered < m_block.Rows(); ++source)
        m_block.SetRow(m_gathered++, m_block[source]);
}

void MaskingEngine::Synthesize(const RemovalSettings& settings) {
    m_gathered = 0;
    ApplyModel(m_block, m_processed);

    // Strength 100 keeps nothing of what was removed, 50 keeps about 0.19, and 0 keeps all of it.
    const float keptShare =
        1.0f - std::pow(static_cast<float>(settings.strengthPercent) / 100.0f, 0.3f);
    const float floorGain = FloorGain(settings.levelPercent, m_floorDbPerPercent);
    const std::size_t bandLimit = BandLimit(settings);
    for (std::size_t frame = 0; frame < m_block.Rows(); ++frame) {
        m_restorer.Apply(m_block[frame], m_processed[frame], keptShare, floorGain);
        // Must follow the restorer, so that the bins from the limit up are the input's own.
        CopyAboveLimit(m_block[frame], m_processed[frame], bandLimit);
        m_ready.Push(m_framer.OverlapAdd(m_processed[frame]));
    }
}

std::size_t MaskingEngine::GiveOut(std::span<float> out) {
    const std::size_t written = m_ready.Pop(out.first(std::min(out.size(), m_heldBack)));
    m_heldBack -= written;
    return written;
}

}  // namespace sonavex::neural
