/*
 * Scales the subbands of a hop by how far each band stands above the noise. Analysis fills
 * m_subbands, from which the noise-to-signal ratios are taken; these become gains, and the scaled
 * subbands go back through the same tree. Ratio history, gain floors and threshold carry over from
 * hop to hop, so one object serves one channel, with its hops in order.
 */
#include "effects/restoration/noise_reduction/subband_processor.h"

#include <algorithm>
#include <cmath>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::nr {
namespace {

constexpr float kStrengthScale = 0.8f;
constexpr float kLeastGain = 0.001f;
constexpr std::array<float, 6> kLowCutDb{-120, -80, -60, -40, -24, -12};

/// The share of its gain that a band keeps into the next hop at least. High bands close faster.
float Release(std::size_t band) {
    return 0.85f - 0.0075f * static_cast<float>(band);
}

BandValues BlendNeighbours(const BandValues& gains) {
    BandValues blended = gains;
    for (std::size_t b = 1; b + 1 < kBands; ++b)
        blended[b] = 0.25f * gains[b - 1] + 0.5f * gains[b] + 0.25f * gains[b + 1];
    return blended;
}

void CutLows(float strength, BandValues& gains) {
    // At full strength band 0 loses 0.8 * 120 = 96 dB and band 5 loses 9.6 dB; at strength 0
    // nothing is cut.
    for (std::size_t b = 0; b < kLowCutDb.size(); ++b)
        gains[b] *= DbToGain(kStrengthScale * strength * kLowCutDb[b]);
}

}  // namespace

void CSubbandProcessor::ProcessFrame(std::span<const float> in, const Spectrum& noiseProfile,
                                     const GainSettings& settings, std::span<float> out) {
    m_tree->Analyse(in, m_subbands);

    const BandValues ratios = NoiseToSignalRatios(noiseProfile, settings);
    // Runs even with smoothing off, so that the history is current when it is switched on.
    const BandValues smoothRatios = SmoothOverTime(ratios);
    // One of the two GainsFor calls runs per hop, so the floors decay once. Blending and the low
    // cut come later and leave the floors alone.
    BandValues gains =
        settings.smoothed ? BlendNeighbours(GainsFor(smoothRatios)) : GainsFor(ratios);
    if (settings.lowCut) CutLows(settings.strength, gains);

    for (std::size_t b = 0; b < kBands; ++b) {
        for (float& sample : BandOf(m_subbands, b)) sample *= gains[b];
    }
    m_tree->Synthesise(m_subbands, out);
}

BandValues CSubbandProcessor::NoiseToSignalRatios(const Spectrum& noiseProfile,
                                                  const GainSettings& settings) {
    Subbands squares;
    numeric::Multiply(m_subbands, m_subbands, squares);
    BandValues power;
    double energy = 0.0;
    for (std::size_t b = 0; b < kBands; ++b) {
        const auto band = BandOf(squares, b);
        const double sum = numeric::Sum(band);
        energy += sum;
        // The floor of 1 keeps a silent band from causing a division by zero below.
        power[b] = std::max(1.0f, static_cast<float>(sum) / static_cast<float>(band.size()));
    }

    const float amplitude =
        m_threshold.Update(squares, power, settings.smoothed) * kStrengthScale * settings.strength;
    BandValues ratios =
        m_weights.Update(power, static_cast<float>(energy), noiseProfile, settings.smoothed);
    // An amplitude of 40 against a power of 6400, whose root is 80, turns a weight of 1 into a
    // ratio of 0.5.
    for (std::size_t b = 0; b < kBands; ++b) ratios[b] *= amplitude / std::sqrt(power[b]);
    return ratios;
}

/// The weights belong to the history's slots, not to the ages of their values.
BandValues CSubbandProcessor::SmoothOverTime(BandValues ratios) {
    // The first three hops pass unchanged while the slots fill. What is stored later is the
    // smoothed result, so older hops fade out gradually.
    if (m_hop >= m_ratioHistory.size()) {
        const auto& [first, second, third] = m_ratioHistory;
        for (std::size_t b = 0; b < kBands; ++b)
            ratios[b] = 0.1f * first[b] + 0.8f * ratios[b] + 0.05f * second[b] + 0.05f * third[b];
    }
    m_ratioHistory[m_hop++ % m_ratioHistory.size()] = ratios;
    return ratios;
}

BandValues CSubbandProcessor::GainsFor(const BandValues& ratios) {
    BandValues gains;
    for (std::size_t b = 0; b < kBands; ++b) {
        // A ratio of 0.5 gives a gain of 0.25. Ratios near or above 1 are caught before squaring,
        // which would turn -2 into 4.
        const float clean = std::min(1.0f - ratios[b], 1.0f);
        gains[b] = std::max(clean < 0.01f ? kLeastGain : clean * clean, m_gainFloors[b]);
        // Gains rise at once but fall gradually: after a gain of 1, band 0 stays at 0.85 or more
        // in the next hop.
        m_gainFloors[b] = Release(b) * gains[b];
    }
    return gains;
}

}  // namespace sonavex::nr
