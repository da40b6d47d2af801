#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/neural/common/residual_restorer.h"
#include "effects/neural/common/spectrum_table.h"
#include "effects/neural/common/stft_framer.h"

namespace sonavex::neural {

/// Carries one channel, at its own rate, through blocks of spectra that a model masks, gives back
/// some of what the mask removed, and rebuilds the audio. The output lines up with the input.
class MaskingEngine {
public:
    virtual ~MaskingEngine() = default;

    /// Works off at most one block; more input waits for later calls. Gives out whole hops until
    /// the length of the input is reached, as far as they are ready and fit. `out` may be `in`.
    std::size_t Feed(std::span<const float> in, std::span<float> out,
                     const RemovalSettings& settings);
    /// Fills `out` as far as samples are held back. After the last one a new stream can begin.
    std::size_t Flush(std::span<float> out, const RemovalSettings& settings);
    virtual void Reset();

protected:
    struct Design {
        std::size_t frameSize;
        std::size_t hop;
        CStftFramer::Weighting weighting;
        std::size_t framesPerBlock;
        /// The floor's exponent for each bin that the model treats.
        std::vector<float> exponents;
        float floorDbPerPercent;
    };

    explicit MaskingEngine(Design design);

    std::size_t Bins() const { return m_framer.Bins(); }
    std::size_t UsedBins() const { return m_restorer.Bins(); }

    /// Writes at least the used bins of every frame.
    virtual void ApplyModel(const SpectrumTable& block, SpectrumTable& processed) = 0;
    /// The bins from here up come out as they went in. At most UsedBins().
    virtual std::size_t BandLimit(const RemovalSettings& /*settings*/) const { return UsedBins(); }

private:
    /// Frames the waiting input until the block is full, and says whether it is.
    bool GatherFrames();
    void CompleteLastBlock();
    void Synthesize(const RemovalSettings& settings);
    std::size_t GiveOut(std::span<float> out);

    CStftFramer m_framer;
    ResidualRestorer m_restorer;
    float m_floorDbPerPercent;
    SpectrumTable m_block;
    SpectrumTable m_processed;
    std::size_t m_gathered = 0;

    SampleQueue m_ready;
    std::size_t m_heldBack = 0;
    bool m_isPadded = false;  // silence has followed the last input
};

}  // namespace sonavex::neural
