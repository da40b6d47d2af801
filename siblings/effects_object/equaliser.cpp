#include "siblings/effects_object/equaliser.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/decibels.h"
#include "platform/numeric/cholesky.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::companion {
namespace {

using effects_object::kBandCount;
using numeric::BiquadTaps;
using BandTaps = std::array<BiquadTaps, kBandCount>;

constexpr double kLowestCentreHz = 31.25;
constexpr double kHighestCentreOfRate = 0.45;
constexpr double kProbeGainDb = 12.0;
constexpr int kRefinements = 6;

/// One octave wide between the points of half its gain in decibels.
BiquadTaps PeakingSection(double w, double gainDb) {
    const double a = DbToGain(gainDb / 2);
    const double alpha = std::sin(w) * std::sinh(std::numbers::ln2 / 2 * w / std::sin(w));
    const double a0 = 1 + alpha / a;
    const double a1 = -2 * std::cos(w) / a0;
    return {(1 + alpha * a) / a0, a1, (1 - alpha * a) / a0, a1, (1 - alpha / a) / a0};
}

double ResponseDb(const BiquadTaps& taps, double w) {
    const std::complex<double> z = std::polar(1.0, -w);
    return PowerToDb(std::norm(taps.b0 + z * (taps.b1 + z * taps.b2)) /
                     std::norm(1.0 + z * (taps.a1 + z * taps.a2)));
}

/// Neighbouring bands overlap, so filters at the wanted gains would overshoot by up to 11 dB. This
/// finds the gains whose sum is right, by corrections through a linear model of the overlap.
class BandSolver {
public:
    explicit BandSolver(uint32_t rate) {
        for (double hz = kLowestCentreHz; m_bands < kBandCount && hz <= kHighestCentreOfRate * rate;
             hz *= 2)
            m_centres[m_bands++] = 2 * std::numbers::pi * hz / rate;
        for (std::size_t band = 0; band < m_bands; ++band) {
            const BiquadTaps probe = PeakingSection(m_centres[band], kProbeGainDb);
            for (std::size_t at = 0; at < m_bands; ++at)
                m_reach[band][at] = ResponseDb(probe, m_centres[at]) / kProbeGainDb;
        }
    }

    BandTaps Solve(const BandGainsDb& wanted) const {
        BandGainsDb gains{};
        BandTaps taps{};
        for (int round = 0; round < kRefinements; ++round) {
            const std::array<float, kBandCount> step = Correction(Shortfall(wanted, taps));
            for (std::size_t band = 0; band < m_bands; ++band) {
                gains[band] += step[band];
                taps[band] = PeakingSection(m_centres[band], gains[band]);
            }
        }
        return taps;
    }

private:
    BandGainsDb Shortfall(BandGainsDb wanted, const BandTaps& taps) const {
        for (std::size_t at = 0; at < m_bands; ++at) {
            for (const BiquadTaps& section : taps) wanted[at] -= ResponseDb(section, m_centres[at]);
        }
        return wanted;
    }

    /// The model is not symmetric, so it is solved through its normal equations.
    std::array<float, kBandCount> Correction(const BandGainsDb& shortfall) const {
        std::array<float, kBandCount * kBandCount> normal{};
        std::array<float, kBandCount> step{};
        for (std::size_t i = 0; i < m_bands; ++i) {
            step[i] = Dot(m_reach[i], shortfall);
            for (std::size_t j = 0; j < m_bands; ++j)
                normal[i * m_bands + j] = Dot(m_reach[i], m_reach[j]);
        }
        const bool solved = numeric::SolveCholesky(std::span(normal).first(m_bands * m_bands),
                                                   std::span(step).first(m_bands));
        return solved ? step : std::array<float, kBandCount>{};
    }

    static float Dot(const BandGainsDb& a, const BandGainsDb& b) {
        return static_cast<float>(numeric::Dot(a, b));
    }

    std::size_t m_bands = 0;
    std::array<double, kBandCount> m_centres{};  // radians per sample
    /// The decibels at each centre for one decibel of each band.
    std::array<BandGainsDb, kBandCount> m_reach{};
};

}  // namespace

void Equaliser::SetGains(const BandGainsDb& wanted) {
    if (wanted == m_gains) return;
    if (!IsActive()) Reset();
    m_gains = wanted;
    m_taps = BandSolver(m_rate).Solve(wanted);
}

void Equaliser::Process(Chunk& chunk) {
    // An odd channel is paired with the unused plane after it.
    for (std::size_t c = 0; c < chunk.channels; c += 2) {
        const std::span<float> first = chunk.Plane(c);
        const std::span<float> second = chunk.Plane(c + 1);
        if (c + 1 == chunk.channels) std::ranges::fill(second, 0.0f);
        Chain& chain = m_pairs[c / 2];
        for (std::size_t i = 0; i < first.size(); ++i) {
            const ChannelPair y = chain.Step(m_taps, ChannelPair{first[i], second[i]});
            first[i] = static_cast<float>(y[0]);
            second[i] = static_cast<float>(y[1]);
        }
    }
}

}  // namespace sonavex::companion
