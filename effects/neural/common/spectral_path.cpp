/*
 * Takes one signal through resampling, framing and block building, and back through overlap-add
 * and resampling into a queue. Samples enter by TakeIn, Gather fills the rows, FinishBlock hands
 * them over, and Synthesise makes output from spectra while it cuts the resamplers' delay off the
 * start.
 */
#include "effects/neural/common/spectral_path.h"

#include <algorithm>
#include <cmath>

namespace sonavex::neural {

// At twice the internal rate, a quarter of a block of 8 hops of 512 is 2 * 1024 = 2048 frames.
// Fractions are cut off.
std::size_t BlockLayout::StreamFramesInPart(uint32_t streamRate, uint32_t parts) const {
    const float ratio = static_cast<float>(streamRate) / static_cast<float>(internalRate);
    const float part = static_cast<float>(hop * framesPerBlock) / static_cast<float>(parts);
    return std::max<std::size_t>(static_cast<std::size_t>(ratio * part), 1);
}

SpectralPath::SpectralPath(const BlockLayout& layout, uint32_t streamRate)
    : m_layout(layout),
      m_streamRate(streamRate),
      m_framer(layout.frameSize, layout.hop),
      m_gathering(layout.framesPerBlock, 2 * Bins()),
      m_block(layout.framesPerBlock, 2 * Bins()) {
    m_toInternalRate.InitFloat(1, m_streamRate, m_layout.internalRate);
    m_toStreamRate.InitFloat(1, m_layout.internalRate, m_streamRate);
    // The way in is late in frames of the model's rate.
    const double lateFrames =
        m_toInternalRate.Delay() * m_streamRate / m_layout.internalRate + m_toStreamRate.Delay();
    m_lateFrames = static_cast<std::size_t>(std::lround(lateFrames));
    // Must follow the line that sets m_lateFrames, which Reset copies into the count of samples to
    // drop.
    Reset();
}

void SpectralPath::ClearGathered(std::size_t rows) {
    for (std::size_t row = 0; row < rows; ++row) std::ranges::fill(m_gathering[row], 0.0f);
}

// With 10 rows and 4 shared, rows 6 to 9 are copied to rows 0 to 3. The rows after them still hold
// old spectra until Gather overwrites them.
void SpectralPath::FinishBlock(std::size_t shared) {
    std::swap(m_block, m_gathering);
    for (std::size_t row = 0; row < shared; ++row)
        m_gathering.SetRow(row, m_block[m_block.Rows() - shared + row]);
}

void SpectralPath::Synthesise(std::span<const float> spectrum) {
    m_toStreamRate.Process(m_framer.OverlapAdd(spectrum), m_ready);
    // The delay can outlast one hop: of 100 late frames, a first output of 64 is dropped whole,
    // and 36 remain for the next call.
    const std::size_t dropped = std::min(m_earlyToDrop, m_ready.Size());
    m_ready.Drop(dropped);
    m_earlyToDrop -= dropped;
}

// The rows being gathered and the finished block keep their contents; ClearGathered zeroes the
// former.
void SpectralPath::Reset() {
    m_toInternalRate.Restart();
    m_toStreamRate.Restart();
    m_framer.Reset();
    m_ready.Clear();
    m_earlyToDrop = m_lateFrames;
}

}  // namespace sonavex::neural
