/*
 * Derives a weight per band from how far the signal stands above the learned noise, after
 * spreading both across neighbouring bands. The weights are then tilted by the overall
 * signal-to-noise ratio. Update advances the histories and the hop counter on each call, so it
 * should be called once per hop, in stream order.
 */
#include "effects/restoration/noise_reduction/band_weights.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "dsp/decibels.h"
#include "dsp/selection.h"
#include "effects/restoration/noise_common/spreading.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::nr {
namespace {

constexpr BandValues kOffsetsDb{-17, -18, -19, -20, -21, -22, -23, -24,   -25, -25,   -25,
                                -25, -25, -25, -24, -23, -22, -19, -18.5, -18, -17.5, -17,
                                -17, -17, -17, -17, -17, -17, -17, -17,   -17, -17};
constexpr int kDownwardSpreadBands = 5;
constexpr std::size_t kFirstTiltedBand = 4;
constexpr float kProfileToSubbandPower = 1.0f / 256;

/// The lower median of the first `count` values; the first value when `count` is 0.
template <std::size_t kSize>
float LowerMedianOfFirst(std::array<float, kSize> values, std::size_t count = kSize) {
    // The array is a copy, so a selection that reorders it leaves the caller's history intact.
    return count == 0 ? values[0] : LowerMedian(std::span(values).first(count));
}

// The total starts at 1 to match the 1 that Update adds to the signal's energy: silence against an
// empty profile gives a ratio of 1, or 0 dB.
struct NoisePower {
    BandValues perBand;
    float total = 1.0f;
};

NoisePower BandPowersOf(const Spectrum& profile) {
    NoisePower noise;
    for (std::size_t b = 0; b < kBands; ++b) {
        const auto bins = BandOf(profile, b);
        const float energy = numeric::Dot(bins, bins) * kProfileToSubbandPower;
        noise.total += energy;
        noise.perBand[b] = energy / static_cast<float>(bins.size());
    }
    return noise;
}

/// A mean over five bands, in which the band itself stands in for neighbours that do not exist.
BandValues SmoothAcrossBands(const BandValues& values) {
    BandValues smooth;
    for (std::size_t b = 0; b < kBands; ++b) {
        float sum = 0.0f;
        // The index runs two ahead to stay unsigned. For band 0 the sum is three times band 0 plus
        // bands 1 and 2.
        for (std::size_t i = b; i < b + 5; ++i) sum += values[i >= 2 && i - 2 < kBands ? i - 2 : b];
        smooth[b] = 1.0f + 0.2f * sum;
    }
    return smooth;
}

/// Falls from 1, where the noise is the stronger, to 0.1 at 36 dB.
float MaskingWeight(float signal, float noise) {
    if (noise > signal) return 1.0f;
    const float snrDb = GainToDb(signal / noise);
    // At 20 dB the weight is 0.5. Both branches give 0.1 at 36 dB, so there is no jump.
    return snrDb > 36.0f ? 0.1f : (40.0f - snrDb) / 40.0f;
}

/// The cleaner the signal, the more the weak bands are pressed down against the strong ones.
void ApplyTilt(const BandValues& signal, float ratioDb, BandValues& weights) {
    // A logistic curve: the depth is about 0.27 at 0 dB, 0.5 at 20 dB and 0.88 at 60 dB.
    const float depth = 1.0f / (1.0f + std::exp(1.0f - ratioDb / 20.0f));
    const float strongest = std::ranges::max(std::span(signal).subspan(kFirstTiltedBand));
    const auto weakness = [&](std::size_t b) { return 1.0f - signal[b] / strongest; };

    constexpr std::size_t kFirstAveragedBand = kFirstTiltedBand - 1;
    float mean = 0.0f;
    for (std::size_t b = kFirstAveragedBand; b < kBands; ++b) mean += weakness(b);
    mean /= kBands - kFirstAveragedBand;
    // Weak bands gain weight and strong ones lose it. A weakness of 0.9 against a mean of 0.6 at
    // depth 0.5 multiplies the weight by 1.15.
    for (std::size_t b = kFirstTiltedBand; b < kBands; ++b)
        weights[b] *= 1.0f + (weakness(b) - mean) * depth;
}

}  // namespace

BandWeights::BandWeights() {
    for (int masker = 0; masker < int{kBands}; ++masker) {
        m_offsets[masker] = DbToGain(kOffsetsDb[masker]);
        // A masker reaches five bands down but all the way up: masker 10 affects band 5 and
        // everything above.
        for (int band = std::max(0, masker - kDownwardSpreadBands); band < int{kBands}; ++band)
            m_spreading[masker][band] = static_cast<float>(DbToPower(SpreadingDb(band - masker)));
    }
}

BandValues BandWeights::Update(const BandValues& power, float energy, const Spectrum& noiseProfile,
                               bool smoothed) {
    const NoisePower noisePower = BandPowersOf(noiseProfile);
    const BandValues signal = Spread(power);
    BandValues noise = Spread(noisePower.perBand);
    if (smoothed) noise = SmoothAcrossBands(noise);

    BandValues weights;
    for (std::size_t b = 0; b < kBands; ++b) {
        const float weight = MaskingWeight(signal[b], noise[b]);
        // The histories are fed even when smoothing is off, so that they are up to date when it is
        // switched on.
        const float smoothWeight = SmoothWeight(b, weight);
        weights[b] = smoothed ? smoothWeight : weight;
    }
    const float ratioDb = GainToDb((1.0f + energy) / noisePower.total);
    const float settledRatioDb = SettleRatio(ratioDb);
    ApplyTilt(signal, smoothed ? settledRatioDb : ratioDb, weights);
    // Both histories are indexed by the hop, so it may advance only after they have been updated.
    ++m_hop;
    return weights;
}

BandValues BandWeights::Spread(const BandValues& power) const {
    BandValues spread{};
    for (std::size_t masker = 0; masker < kBands; ++masker) {
        for (std::size_t b = 0; b < kBands; ++b)
            spread[b] += power[masker] * m_spreading[masker][b];
    }
    // This floor keeps the result above 0 even for silence, so the ratios formed from it are
    // defined.
    for (std::size_t b = 0; b < kBands; ++b) spread[b] += 1.0f + m_offsets[b];
    return spread;
}

/// The median of the stream's first five ratios, which then stands for good.
float BandWeights::SettleRatio(float ratioDb) {
    if (m_hop >= kHistory) return LowerMedianOfFirst(m_ratiosDb);
    m_ratiosDb[m_hop] = ratioDb;
    // At hop 0 the count is 0, and the helper falls back to the ratio just stored.
    return LowerMedianOfFirst(m_ratiosDb, m_hop);
}

float BandWeights::SmoothWeight(std::size_t band, float weight) {
    History& history = m_weights[band];
    float& slot = history[m_hop % kHistory];
    // The slot's old content must leave the sum before it is overwritten. If the sum is 2.0 and a
    // weight of 0.9 replaces 0.4, the sum becomes 2.5 and, over five hops, the slot takes 0.5.
    m_weightSums[band] += weight - slot;
    // Once it is full, the history holds running means and not the weights themselves.
    slot = m_hop < kHistory ? weight : m_weightSums[band] / kHistory;
    return LowerMedianOfFirst(history, std::min<uint64_t>(m_hop, kHistory));
}

}  // namespace sonavex::nr
