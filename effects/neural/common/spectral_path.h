#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/sample_queue.h"
#include "effects/neural/common/spectrum_table.h"
#include "effects/neural/common/stft_framer.h"

namespace sonavex::neural {

/// How a stream is cut up for a model.
struct BlockLayout {
    uint32_t internalRate;
    std::size_t frameSize;
    std::size_t hop;
    std::size_t framesPerBlock;
    /// Frames at either end of a block that the model sees but that belong to its neighbours.
    std::size_t contextFrames = 0;

    /// The frames at `streamRate` that last as long as one of `parts` parts of a block; at least 1.
    std::size_t StreamFramesInPart(uint32_t streamRate, uint32_t parts) const;
};

/// One mono signal on its way to a model's rate and into blocks of spectra, and on its way back
/// from spectra to a signal at the stream's rate. The signal that comes back is on time: the
/// resamplers' delay, rounded to a frame, is left out of its start.
///
/// Signals given the same numbers of samples frame and synthesise in step.
class SpectralPath {
public:
    SpectralPath(const BlockLayout& layout, uint32_t streamRate);

    std::size_t Bins() const { return m_framer.Bins(); }
    /// How late the resamplers would make the output, in stream frames.
    std::size_t LateFrames() const { return m_lateFrames; }

    void TakeIn(std::span<const float> in) { m_toInternalRate.Process(in, m_framer.Input()); }
    bool HasFrame() const { return m_framer.HasFrame(); }
    /// Frames the next hop into a row of the block being gathered.
    void Gather(std::size_t row) { m_framer.NextFrame(m_gathering[row]); }
    /// Zeroes rows of the block being gathered: frames before the stream.
    void ClearGathered(std::size_t rows);
    /// The gathered block becomes the finished one, and its last `shared` rows begin the next.
    void FinishBlock(std::size_t shared);
    const SpectrumTable& Block() const { return m_block; }

    /// Turns a spectrum into the next hop of output.
    void Synthesise(std::span<const float> spectrum);
    SampleQueue& Ready() { return m_ready; }

    /// Forgets the audio in flight, in the resamplers too: what follows comes out as a new stream
    /// would, on time.
    void Reset();

private:
    BlockLayout m_layout;
    uint32_t m_streamRate;
    CPolyphaseResampler m_toInternalRate;
    CPolyphaseResampler m_toStreamRate;
    CStftFramer m_framer;
    SpectrumTable m_gathering;
    SpectrumTable m_block;
    SampleQueue m_ready;
    std::size_t m_lateFrames = 0;
    std::size_t m_earlyToDrop = 0;
};

}  // namespace sonavex::neural
