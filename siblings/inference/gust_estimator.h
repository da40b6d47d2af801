#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/phase_coherence.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

/// Estimates wind as one spectral shape whose level follows the gusts, from one block of frames.
///
/// Wind is noise: its phases wander at random from frame to frame, while a held bass note, the
/// ring of a drum or a voiced sound advance steadily. So only the power whose phase wanders counts
/// as wind. Its level is read from the three lowest bins, which lie below any voice when bins are
/// 31 Hz apart, and it is taken for wind only where those bins stay noise-like for a while: the
/// lowest octave of most music is tonal. Rumble of engines and traffic is tonal too, though; so
/// in a block that pauses as speech does, the rumble that goes on through the pauses counts as
/// wind too.
template <std::size_t kFrames, std::size_t kBins>
class GustEstimator {
public:
    /// `powers`, `real` and `imaginary` are one block, frame after frame, in which frames that
    /// tell nothing are zero. `speech` is how surely the block is speech, 0 to 1, and `pauses`
    /// are the frames in which the speech pauses.
    void Update(std::span<const float> powers, std::span<const float> real,
                std::span<const float> imaginary, float speech,
                const std::array<bool, kFrames>& pauses) {
        FindNoiseShares(powers, real, imaginary);
        CountRumbleInPauses(powers, speech, pauses);
        FollowGusts(powers);
        UpdateShape(powers);
    }

    void NoisePower(std::size_t frame, std::span<float> noise) const {
        numeric::Scale(m_shape, Tuned().oversubtraction * m_presence[frame] * m_levels[frame],
                       noise);
        numeric::Multiply(noise, Row(m_noiseShares, frame, kBins), noise);
    }

private:
    /// The constants that the tuning half chose. Each may be swept under its name.
    struct Tuning {
        // How far the noise estimate is raised over the quiet-moment shape. Swept on the tuning
        // half over 1.5, 2 and 2.5: more took up to 0.7 dB more wind from speech, and cost the
        // worst clean song and clean speech 1 to 2 dB.
        float oversubtraction = static_cast<float>(ModelConstant("wind.oversubtraction", 1.5));
        // The shape is taken at the quieter moments of each bin: its fifth quantile.
        float quantile = static_cast<float>(ModelConstant("wind.quantile", 0.2));
        // Where the cap on the shape starts to fall 6 dB an octave, as wind does. Swept on the
        // tuning half over 6, 8 and 12: a lower corner leaves more wind above it, a higher one
        // takes more of clean speech; each by a few tenths of a decibel.
        float cornerBin = static_cast<float>(ModelConstant("wind.corner-bin", 8));
        // The coherence below which a bin counts as all noise, and that above which it counts
        // as all tone; between them the share of noise falls in a line. Noise reads about 0.3
        // over the window below: consecutive frames that overlap by half share a third of their
        // power, with signs that alternate from bin to bin, and 48 products scatter by about
        // 0.15. Swept on the tuning half over 0.2 to 0.4 and 0.8 to 1: taking all noise below
        // 0.2, not 0.3, kept the worst clean song 5.6 dB higher at a cost of 0.1 dB on speech in
        // recorded noise; a tone holds 0.9 and more.
        float noiseCoherence = static_cast<float>(ModelConstant("wind.noise-coherence", 0.2));
        float toneCoherence = static_cast<float>(ModelConstant("wind.tone-coherence", 0.9));
        // Wind is taken to be present where the rumble of the surrounding second is mostly
        // noise-like: between these shares of noise-like rumble its presence rises in a line.
        // Swept on the tuning half over 0.5 to 0.7 and 0.7 to 0.9: lower takes the bass of songs
        // for wind (the worst fell by 1 to 3 dB), higher leaves gusts and engines.
        double absentShare = ModelConstant("wind.absent-share", 0.6);
        double presentShare = ModelConstant("wind.present-share", 0.8);
        // How much of a bin's mean power in the pauses of speech counts as noise in the other
        // frames: all of it, for noise as steady as an engine's. Swept on the tuning half over 1
        // to 3: more took 0.5 dB more from traffic and cost clean songs and speech 1 to 3 dB.
        float pauseNoiseScale = static_cast<float>(ModelConstant("wind.pause-noise-scale", 1));
    };
    static const Tuning& Tuned() {
        static const Tuning tuning;
        return tuning;
    }

    // The bins that hold the rumble: up to 78 Hz, where the window of a 62 Hz bin ends.
    static constexpr std::size_t kRumbleBins = 3;
    // Over 17 frames (270 ms) and three bins, the reach over which a phase must advance steadily
    // to count as a tone: as long as a short bass note, and the three bins over which a tone
    // spreads in the window.
    static constexpr std::size_t kCoherenceFrameReach = 8;
    static constexpr std::size_t kCoherenceBinReach = 1;
    // The gust level averages the noise-like powers of 9 frames (140 ms, as quick as a gust
    // rises), and counts a frame in which less than half of the rumble is noise-like as a half,
    // so that a few noise-like bins in a tonal frame are not taken for a strong gust.
    static constexpr std::size_t kLevelReach = 4;
    static constexpr double kLeastNoiseShare = 0.5;
    // About a second on either side, at 16 ms a frame.
    static constexpr std::size_t kPresenceReach = 32;

    /// The share of each bin's power that counts as noise: 1 where its phase wanders at random,
    /// falling to 0 as it advances more steadily, and raised toward 1 as the block pauses like
    /// speech.
    void FindNoiseShares(std::span<const float> powers, std::span<const float> real,
                         std::span<const float> imaginary) {
        PhaseCoherence<kFrames, kBins, kCoherenceBinReach>(powers, real, imaginary,
                                                           kCoherenceFrameReach, m_noiseShares);
        const float tone = Tuned().toneCoherence, noise = Tuned().noiseCoherence;
        for (float& share : m_noiseShares)
            share = std::clamp((tone - share) / (tone - noise), 0.0f, 1.0f);
    }

    /// Under speech, the power that a bin holds through the pauses is noise too, tonal or not:
    /// the rumble of an engine goes on as the voice stops. Up to that power, a bin's share of
    /// noise rises toward 1 as surely as the block is speech.
    void CountRumbleInPauses(std::span<const float> powers, float speech,
                             const std::array<bool, kFrames>& pauses) {
        if (speech <= 0.0f) return;
        std::array<float, kBins> pausePower{};
        std::size_t pauseCount = 0;
        for (std::size_t f = 0; f < kFrames; ++f) {
            if (!pauses[f]) continue;
            numeric::Add(pausePower, Row(powers, f, kBins), pausePower);
            ++pauseCount;
        }
        if (pauseCount == 0) return;
        numeric::Scale(pausePower, Tuned().pauseNoiseScale / static_cast<float>(pauseCount),
                       pausePower);
        for (std::size_t f = 0; f < kFrames; ++f) {
            const std::span<const float> power = Row(powers, f, kBins);
            const std::span<float> shares = Row(m_noiseShares, f, kBins);
            for (std::size_t k = 0; k < kBins; ++k) {
                const float inPauses = power[k] > pausePower[k] ? pausePower[k] / power[k] : 1.0f;
                shares[k] += speech * inPauses * (1.0f - shares[k]);
            }
        }
    }

    /// The level of the noise-like rumble in every frame, and how surely it is wind.
    void FollowGusts(std::span<const float> powers) {
        std::array<double, kFrames> noisePowers{};
        std::array<double, kFrames> noiseShares{};
        std::array<double, kFrames> liveBins{};
        for (std::size_t f = 0; f < kFrames; ++f) {
            const std::span<const float> rumble = Row(powers, f, kBins).first(kRumbleBins);
            const std::span<const float> shares = Row(m_noiseShares, f, kBins).first(kRumbleBins);
            noisePowers[f] = numeric::Dot(rumble, shares);
            noiseShares[f] = numeric::Sum(shares);
            liveBins[f] = numeric::Sum(Row(powers, f, kBins)) > 0.0 ? kRumbleBins : 0.0;
        }
        for (std::size_t f = 0; f < kFrames; ++f) {
            const double counted = std::max(SumAround(noiseShares, f, kLevelReach),
                                            kLeastNoiseShare * SumAround(liveBins, f, kLevelReach));
            m_levels[f] = counted > 0.0 && liveBins[f] > 0.0
                              ? static_cast<float>(SumAround(noisePowers, f, kLevelReach) / counted)
                              : 0.0f;
            const double live = SumAround(liveBins, f, kPresenceReach);
            const double share =
                live > 0.0 ? SumAround(noiseShares, f, kPresenceReach) / live : 0.0;
            const double absent = Tuned().absentShare, present = Tuned().presentShare;
            m_presence[f] =
                static_cast<float>(std::clamp((share - absent) / (present - absent), 0.0, 1.0));
        }
    }

    /// The noise-like power of each bin against the level, at its quieter moments.
    void UpdateShape(std::span<const float> powers) {
        std::size_t rows = 0;
        for (std::size_t f = 0; f < kFrames; ++f) {
            if (m_levels[f] <= 0.0f) continue;
            const std::span<float> ratios = Row(m_ratios, rows, kBins);
            numeric::Multiply(Row(powers, f, kBins), Row(m_noiseShares, f, kBins), ratios);
            numeric::Scale(ratios, 1.0f / m_levels[f], ratios);
            if (KeepIfLive(ratios)) ++rows;
        }
        std::array<float, kBins> quantiles;
        ColumnQuantiles(std::span(m_ratios).first(rows * kBins), Tuned().quantile, quantiles);
        // The quantile of exponentially distributed powers over their mean.
        const float quantileOverMean = -std::log1p(-Tuned().quantile);
        MovingMean(quantiles, 1, m_shape);
        // Wind falls steeply with frequency. What does not is the programme.
        for (std::size_t k = 0; k < kBins; ++k) {
            const float relative = static_cast<float>(k) / Tuned().cornerBin;
            m_shape[k] =
                std::min(m_shape[k] / quantileOverMean, 2.0f / (1.0f + relative * relative));
        }
    }

    static double SumAround(const std::array<double, kFrames>& values, std::size_t f,
                            std::size_t reach) {
        double sum = 0.0;
        for (std::size_t j = f - std::min(f, reach); j < std::min(f + reach + 1, kFrames); ++j)
            sum += values[j];
        return sum;
    }

    std::array<float, kFrames * kBins> m_noiseShares{};
    std::array<float, kFrames * kBins> m_ratios{};
    std::array<float, kFrames> m_levels{};
    std::array<float, kFrames> m_presence{};
    std::array<float, kBins> m_shape{};
};

}  // namespace sonavex::models
