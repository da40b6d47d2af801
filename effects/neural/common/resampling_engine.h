#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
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

/// Carries one mono stream to a model's rate, through blocks of spectra and back. It holds back a
/// block, counts what it owes, and gives exactly that at the end. The output lines up with the
/// input but for the resamplers' delay.
///
/// Frames are finished only as room is offered, so that settings act on audio that is in flight.
class ResamplingEngine {
public:
    virtual ~ResamplingEngine() = default;

    /// Takes all the input, and returns the samples written. `out` may be the same memory.
    std::size_t Process(std::span<const float> in, std::span<float> out);
    /// Fills `out` as far as samples are owed. After the last one a new stream can begin.
    std::size_t Drain(std::span<float> out);
    std::size_t ProcessOrDrain(std::span<const float> in, std::span<float> out) {
        return in.empty() ? Drain(out) : Process(in, out);
    }

    /// Forgets the audio in flight. The resamplers and the model keep their state.
    void Reset();
    /// Also restarts the resamplers, which brings engines with different pasts in step.
    void Restart();

protected:
    ResamplingEngine(const BlockLayout& layout, uint32_t streamRate);

    std::size_t Bins() const { return m_framer.Bins(); }

    virtual void RunModel(const SpectrumTable& block) = 0;
    /// Makes the output spectrum for a frame of the block that the model saw last.
    virtual void FinishFrame(std::size_t frame, std::span<const float> input,
                             std::span<float> output) = 0;

private:
    void TakeIn(std::span<const float> in);
    void CompleteBlock();
    bool HasUnfinishedFrames() const { return m_nextFrame < m_endFrame; }
    void SynthesiseFrame();
    std::size_t GiveOut(std::span<float> out);

    BlockLayout m_layout;
    uint32_t m_streamRate;
    CPolyphaseResampler m_toInternalRate;
    CPolyphaseResampler m_toStreamRate;
    CStftFramer m_framer;

    SpectrumTable m_gathering;
    std::size_t m_gathered = 0;
    SpectrumTable m_block;
    std::size_t m_nextFrame = 0;
    std::size_t m_endFrame = 0;
    numeric::AlignedVector<float> m_spectrum;

    std::vector<float> m_silence;  // one chunk
    SampleQueue m_ready;
    std::size_t m_heldBack = 0;
};

}  // namespace sonavex::neural
