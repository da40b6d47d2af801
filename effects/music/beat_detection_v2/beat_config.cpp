/*
 * Turns a sample rate into the frame sizes, bin limits and frame ranges that the beat engine works
 * with. A table gives the FFT size of each accepted rate, and the hop, the window and the rest
 * follow from it by arithmetic that cuts fractions off. Frequencies become bins through the bin
 * width, and times become frames through the hop.
 */
#include "effects/music/beat_detection_v2/beat_config.h"

#include <algorithm>
#include <array>

namespace sonavex::CoreBeat {
namespace {

struct RateRow {
    int32_t rate;
    int32_t fftSize;
};

constexpr std::array<RateRow, 10> kFftSizes{{{8000, 256},
                                             {16000, 512},
                                             {22050, 1024},
                                             {24000, 1024},
                                             {44100, 2048},
                                             {48000, 2048},
                                             {88200, 4096},
                                             {96000, 4096},
                                             {176400, 8192},
                                             {192000, 8192}}};

int32_t Truncate(float value) {
    return static_cast<int32_t>(value);
}

// An odd length has a middle element with equally many on either side: 14 becomes 15, which leaves
// 7 on each side.
int32_t MadeOdd(int32_t value) {
    return value % 2 == 0 ? value + 1 : value;
}

}  // namespace

std::optional<BeatConfig> BeatConfig::ForRate(int32_t sampleRate) {
    const auto* row = std::ranges::find(kFftSizes, sampleRate, &RateRow::rate);
    if (row == kFftSizes.end()) return std::nullopt;

    BeatConfig config{};
    config.fftSize = row->fftSize;
    config.hop = row->fftSize / 4;
    // At 44100 Hz, 132300 / 512 gives 258, which becomes 259.
    config.window = MadeOdd(3 * sampleRate / config.hop);

    const auto rate = static_cast<float>(sampleRate);
    const float binWidthHz = rate / static_cast<float>(config.fftSize);
    const float frameRatio =
        (rate * 512.0f) / (static_cast<float>(config.hop) * 44100.0f);  // 1 at 44100 Hz

    config.lowFirstBin = Truncate(44.0f / binWidthHz);
    config.lowLastBin = Truncate(160.0f / binWidthHz);
    config.degreePeakRange = Truncate(2.0f * frameRatio);
    config.energyRange = Truncate(3.0f * frameRatio);

    config.noiseFirstBin = Truncate(500.0f / binWidthHz);
    config.noiseBandWidth =
        Truncate((std::min(rate / 2.0f, 2700.0f) - 500.0f) / binWidthHz * 0.0625f);
    // A spectrum holds fftSize / 2 bins, so the index of the last one is the cap: at 8000 Hz, 4000
    // / 31.25 gives 128 and the cap 127.
    config.noiseTopBin = std::min(config.fftSize / 2 - 1, Truncate(4000.0f / binWidthHz));
    config.noisePeakRange = Truncate(5.0f * frameRatio);
    config.minEventDistance = Truncate(6.0f * frameRatio);

    const auto hop = static_cast<float>(config.hop);
    config.lowSpectralWindow = MadeOdd(Truncate(108.0f / binWidthHz));
    config.lowTemporalWindow = MadeOdd(Truncate(rate * 0.174f / hop));
    config.noiseSpectralWindow = MadeOdd(Truncate(2153.0f / binWidthHz));
    config.noiseTemporalWindow = MadeOdd(Truncate(rate * 0.36f / hop));
    return config;
}

int32_t BeatConfig::EstimatorDelay() const {
    return std::max(lowTemporalWindow / 2, noiseTemporalWindow / 2);
}

// At 44100 Hz the widest range is 5 and the delay max(7, 15), which makes 20.
int32_t BeatConfig::DecisionStart() const {
    return std::max({degreePeakRange, energyRange, noisePeakRange}) + EstimatorDelay();
}

}  // namespace sonavex::CoreBeat
