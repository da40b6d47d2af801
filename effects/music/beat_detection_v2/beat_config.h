#pragma once

#include <cstdint>
#include <optional>

namespace sonavex::CoreBeat {

/// The frame sizes, bands and look-around ranges of the beat engine at one sample rate. Ranges
/// are in analysis frames and scale with the frame rate, so that they span the same time as at
/// 44100 Hz with hops of 512 samples.
struct BeatConfig {
    /// Only the rates of the engine's list have a configuration.
    static std::optional<BeatConfig> ForRate(int32_t sampleRate);

    int32_t fftSize;           ///< N
    int32_t hop;               ///< H = N / 4
    int32_t window;            ///< W: odd, about 3 s of frames; the statistics run over it
    int32_t lowFirstBin;       ///< b44
    int32_t lowLastBin;        ///< b160
    int32_t degreePeakRange;   ///< r2; also the range of the noise energy test
    int32_t energyRange;       ///< r3
    int32_t noiseFirstBin;     ///< b500
    int32_t noiseBandWidth;    ///< bw: bins in each of the 16 noise bands
    int32_t noiseTopBin;       ///< the noise strength sums bins up to here, exclusive
    int32_t noisePeakRange;    ///< r5; also the range of the rising-ratio test
    int32_t minEventDistance;  ///< frames at most this far apart become one event
    int32_t lowSpectralWindow;
    int32_t lowTemporalWindow;
    int32_t noiseSpectralWindow;
    int32_t noiseTemporalWindow;

    static constexpr int32_t kNoiseBands = 16;

    /// BL: the low slice keeps one bin on either side of b44..b160.
    int32_t LowSliceLength() const { return lowLastBin - lowFirstBin + 3; }
    /// BN: the noise slice keeps two bins on either side of the 16 bands.
    int32_t NoiseSliceLength() const { return kNoiseBands * noiseBandWidth + 4; }
    /// m: the frames by which the later of the two estimators lags the newest spectrum.
    int32_t EstimatorDelay() const;
    /// L: a ring holds the window, one frame of look-ahead and the estimator delay.
    int32_t RingLength() const { return window + 1 + EstimatorDelay(); }
    /// K0: the first window index whose look-back ranges lie inside the stream.
    int32_t DecisionStart() const;
};

}  // namespace sonavex::CoreBeat
