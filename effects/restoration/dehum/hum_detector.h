#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "effects/restoration/dehum/hum_analysis.h"
#include "effects/restoration/dehum/median_accumulator.h"

namespace sonavex::dehum {

/// Finds the fundamental of mains hum. In every two seconds of signal it picks the bands that have
/// stayed steadier than the rest, and votes for the whole hertz in each at which a notch takes the
/// most energy away.
class CHumDetector {
public:
    explicit CHumDetector(uint32_t sampleRate) : m_buffer(sampleRate) {}

    /// Analyses at most one block; samples that arrive faster wait for later calls.
    void Feed(std::span<const float> samples);
    /// In hertz, or 0 when nothing was found.
    int32_t GetFundamental() const;

private:
    struct Band {
        std::size_t firstBin;
        std::size_t lastBin;
    };

    void RecordSteadiness(const BinValues& ratios);
    float BandThreshold() const;
    std::vector<Band> FindBands() const;
    void RefineBand(int32_t lowHz, int32_t highHz);
    float NotchResidualEnergy(int32_t frequencyHz);

    CHumResampleBuffer m_buffer;
    CHumSpectrum m_spectrum;
    CStationarityMatrix m_matrix;
    std::array<CMedianAccumulator, kBins> m_steadiness;
    std::map<int32_t, int32_t> m_votesByHz;
    std::array<float, kBlockSamples> m_residual{};
};

}  // namespace sonavex::dehum
