#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/dehum/hum_analysis.h"
#include "effects/restoration/dehum/median_accumulator.h"
#include "effects/restoration/dehum/notch_filter.h"

namespace sonavex::dehum {

/// Finds the fundamental of mains hum. In every two seconds of signal it picks the bands that have
/// stayed steadier than the rest and stand out of their neighbourhood as a line, and votes for the
/// whole hertz in each at which a notch takes the most energy away. A frequency counts as hum only
/// when more than half of the blocks voted for it. Only the steadiness of every bin over the pass
/// grows with the stream.
class CHumDetector {
public:
    explicit CHumDetector(uint32_t sampleRate);

    /// Analyses at most one block; samples that arrive faster wait for later calls.
    void Feed(std::span<const float> samples);
    /// In hertz, or 0 when nothing was found.
    int32_t GetFundamental() const;

private:
    struct Band {
        std::size_t firstBin;
        std::size_t lastBin;

        std::size_t Bins() const { return lastBin - firstBin + 1; }
    };

    /// Votes by whole hertz, up to the highest frequency of a bin.
    using Votes = std::array<int32_t, kAnalysisRate / 2 + 1>;

    void RecordSteadiness(const BinValues& ratios);
    float BandThreshold() const;
    void FindBands();
    bool IsLine(const Band& band);
    int32_t VotedFundamental() const;
    bool LastedThePass(int32_t hz) const;
    void RefineBand(int32_t lowHz, int32_t highHz);
    float NotchResidualEnergy(int32_t frequencyHz);

    CHumResampleBuffer m_buffer;
    CHumSpectrum m_spectrum;
    CStationarityMatrix m_matrix;
    CMedianAccumulator m_below;  // of the bins below, within one block
    CMedianRows m_steadiness{kBins};
    std::vector<Band> m_bands;
    BinValues m_keptLevels{};  // of the block, by bin
    std::vector<float> m_neighbours;
    std::vector<int32_t> m_candidates;
    NotchFilterIpp m_probe;
    Votes m_votesByHz{};
    int32_t m_blocks = 0;  // analysed
    std::array<float, kBlockSamples> m_residual{};
};

}  // namespace sonavex::dehum
