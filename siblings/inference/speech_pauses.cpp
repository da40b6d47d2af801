/*
 * Measures the energy of the voice band in the held frames, and from their mean derives the pause
 * share, the level over the quiet-moment noise and a limit for the present block. Each update
 * starts from neutral results, so nothing carries over from the one before.
 */
#include "siblings/inference/speech_pauses.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {
namespace {

double VoiceEnergy(std::span<const float> frame) {
    // The end bin is exclusive: bins 5 to 106 are summed, so a frame needs at least 107.
    constexpr std::size_t kFirstBin = 5, kEndBin = 107;  // 0.19 to 4 kHz
    return numeric::Sum(frame.subspan(kFirstBin, kEndBin - kFirstBin));
}

}  // namespace

void SpeechPauses::Update(std::span<const float> rows, std::span<const float> block,
                          std::size_t bins, std::span<const float> quietNoise) {
    constexpr double kPauseOverMean = 0.5;
    constexpr float kNoNoiseDb = 100.0f;
    const std::size_t count = rows.size() / bins;
    m_pauses.fill(false);
    m_share = 0.0f;
    m_programmeOverNoiseDb = kNoNoiseDb;
    if (count == 0) return;

    // Fixed storage, so `rows` may hold at most `kMaxQuantileRows` frames.
    std::array<double, kMaxQuantileRows> energies{};
    double total = 0.0;
    for (std::size_t r = 0; r < count; ++r) {
        energies[r] = VoiceEnergy(Row(rows, r, bins));
        total += energies[r];
    }
    const double mean = total / static_cast<double>(count);
    const double limit = kPauseOverMean * mean;
    const auto below = std::count_if(energies.begin(), energies.begin() + count,
                                     [&](double energy) { return energy < limit; });
    m_share = static_cast<float>(below) / static_cast<float>(count);

    const double noise = VoiceEnergy(quietNoise);
    // Without noise in the band the ratio has no value, and the 100 dB set above stands.
    if (noise > 0.0) m_programmeOverNoiseDb = static_cast<float>(10.0 * std::log10(mean / noise));
    // The stricter limit wins: with a mean of 10 and noise of 1, a multiple of 3 gives 3 rather
    // than 5. Zero noise gives a limit of 0, under which no frame of powers falls.
    const double pauseLimit = std::min(limit, m_pauseOverQuietNoise * noise);
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<const float> frame = Row(block, f, bins);
        m_pauses[f] = WasKept(frame) && VoiceEnergy(frame) < pauseLimit;
    }
}

}  // namespace sonavex::models
