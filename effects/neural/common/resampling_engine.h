#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "effects/neural/common/spectral_path.h"
#include "platform/numeric/aligned_vector.h"

namespace sonavex::neural {

/// Carries one mono stream to a model's rate, through blocks of spectra and back. It holds back a
/// block, counts what it owes, and gives exactly that at the end. The output lines up with the
/// input, to the frame.
///
/// An engine made with a side carries a pair as its mid, the mean of the two channels, which the
/// model hears, and its side, half their difference. Each bin of the side takes the gain that the
/// same bin of the mid was given (the ratio of the output to the input), so that each channel keeps
/// its own signal: left = mid + side, right = mid - side. A pair of equal channels has no side, and
/// comes out as the mid alone would.
///
/// Frames are finished only as room is offered, so that settings act on audio that is in flight.
class ResamplingEngine {
public:
    enum class Side { kNone, kCarried };

    virtual ~ResamplingEngine() = default;

    /// Takes all the input, and returns the samples written to each output. `out` may be the same
    /// memory as `in`. An empty `side` counts as silence and an empty `sideOut` drops the side; an
    /// engine without a side ignores both.
    std::size_t Process(std::span<const float> in, std::span<float> out,
                        std::span<const float> side = {}, std::span<float> sideOut = {});
    /// Fills `out` as far as samples are owed. After the last one a new stream can begin.
    std::size_t Drain(std::span<float> out, std::span<float> sideOut = {});
    std::size_t ProcessOrDrain(std::span<const float> in, std::span<float> out,
                               std::span<const float> side = {}, std::span<float> sideOut = {}) {
        return in.empty() ? Drain(out, sideOut) : Process(in, out, side, sideOut);
    }

    /// Forgets the audio in flight, in the resamplers too, which brings engines with different
    /// pasts in step. The model keeps its state.
    void Reset();

protected:
    ResamplingEngine(const BlockLayout& layout, uint32_t streamRate, Side side = Side::kNone);

    std::size_t Bins() const { return m_mid.Bins(); }

    virtual void RunModel(const SpectrumTable& block) = 0;
    /// Makes the output spectrum for a frame of the block that the model saw last.
    virtual void FinishFrame(std::size_t frame, std::span<const float> input,
                             std::span<float> output) = 0;

private:
    void TakeIn(std::span<const float> in, std::span<const float> side);
    void CompleteBlock();
    bool HasUnfinishedFrames() const { return m_nextFrame < m_endFrame; }
    void SynthesiseFrame();
    std::size_t GiveOut(std::span<float> out, std::span<float> sideOut);

    BlockLayout m_layout;
    SpectralPath m_mid;
    std::optional<SpectralPath> m_side;

    std::size_t m_gathered = 0;
    std::size_t m_nextFrame = 0;
    std::size_t m_endFrame = 0;
    numeric::AlignedVector<float> m_spectrum;
    numeric::AlignedVector<float> m_sideSpectrum;

    std::vector<float> m_silence;  // one chunk
    std::size_t m_heldBack = 0;
};

}  // namespace sonavex::neural
