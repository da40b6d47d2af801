#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/sample_queue.h"
#include "platform/numeric/real_transform.h"

// The front of the hum detector: from samples to a measure of how steady each bin is.

namespace sonavex::dehum {

inline constexpr uint32_t kAnalysisRate = 2000;
inline constexpr std::size_t kFftSize = 1024;
inline constexpr std::size_t kBins = kFftSize / 2 + 1;
inline constexpr std::size_t kFramesPerBlock = 40;
inline constexpr std::size_t kHop = 100;
inline constexpr std::size_t kBlockSamples = kFramesPerBlock * kHop;

using BinValues = std::array<float, kBins>;

/// The signal at the analysis rate that has not been analysed yet.
class CHumResampleBuffer {
public:
    explicit CHumResampleBuffer(uint32_t sampleRate) {
        m_resampler.InitFloat(1, sampleRate, kAnalysisRate);
    }

    /// True when all the frames of a block are there.
    bool Append(std::span<const float> samples) {
        m_resampler.Process(samples, m_samples);
        return m_samples.Size() >= (kFramesPerBlock - 1) * kHop + kFftSize;
    }
    std::span<const float> Frame(std::size_t k) const {
        return m_samples.View().subspan(k * kHop, kFftSize);
    }
    std::span<const float> Block() const { return m_samples.View().first(kBlockSamples); }
    void DropAnalysed() { m_samples.Drop(kBlockSamples); }

private:
    CPolyphaseResampler m_resampler;
    SampleQueue m_samples;
};

/// Blackman-windowed magnitudes, in which a sine reads half its amplitude.
class CHumSpectrum {
public:
    CHumSpectrum();

    /// Samples that are not finite give magnitudes of 0.
    void Magnitude(std::span<const float> frame, BinValues& magnitudes);

private:
    numeric::RealTransform<float> m_transform{kFftSize};
    std::vector<float> m_window;
    float m_windowSum;
    std::array<float, 2 * kBins> m_spectrum{};
};

/// The magnitudes of one block, by bin and frame.
class CStationarityMatrix {
public:
    void AddFrame(const BinValues& magnitudes);
    /// Rates each bin of a full block, from 0 (fleeting or silent) to 1 (steady), gives the level
    /// that each bin keeps through the block (its third lowest), and starts the next block.
    void ComputeRatios(BinValues& ratios, BinValues& keptLevels);

private:
    std::array<std::array<float, kFramesPerBlock>, kBins> m_rows{};
    std::size_t m_columns = 0;
};

}  // namespace sonavex::dehum
