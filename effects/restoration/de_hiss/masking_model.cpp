/*
 * Estimates the power spectrum of an MDCT frame from its neighbours in time, and from that the
 * noise which each Bark band would hide. The constructor runs the same estimate on a full-scale
 * constant, so that thresholds and later powers share one scale. ComputeMaskingThreshold expects
 * the power and tonality that EstimateMdstAndTonality yields, for the same layout. WienerGains
 * stands apart and needs only coefficients and a profile.
 */
#include "effects/restoration/de_hiss/masking_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/decibels.h"
#include "effects/restoration/noise_common/spreading.h"

namespace sonavex::dehiss {
namespace {

/// The last band takes all above these.
constexpr std::array<float, MaskingModel::kBands - 1> kBarkEdgesHz{
    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480,  1720,
    2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500};

constexpr double kFullScaleDbSpl = 120.0;
constexpr double kPureToneFlatnessDb = -60.0;
constexpr float kToneMasksNoiseDb = 14.5f;  // plus the band's number
constexpr float kNoiseMasksToneDb = 5.5f;

/// Terhardt's threshold in quiet, at the band's centre.
double AbsoluteThresholdDbSpl(std::size_t band) {
    // The last band has no upper edge, so it borrows the centre of the one before: (12000 + 15500)
    // / 2000 = 13.75 kHz.
    band = std::min(band, kBarkEdgesHz.size() - 1);
    const double kHz = ((band > 0 ? kBarkEdgesHz[band - 1] : 0.0f) + kBarkEdgesHz[band]) / 2000.0;
    return 3.64 * std::pow(kHz, -0.8) - 6.5 * std::exp(-0.6 * (kHz - 3.3) * (kHz - 3.3)) +
           0.001 * std::pow(kHz, 4);
}

float NeighbourDifference(const FrameTriple& frames, std::size_t bin) {
    return (frames.previous[bin] - frames.next[bin]) / 2;
}

/// Signed so that a constant has its power in bin 0, where the model is calibrated.
float EstimateMdst(const FrameTriple& frames, std::size_t bin) {
    const std::size_t last = frames.current.size() - 1;
    const auto bins = static_cast<float>(last + 1);
    // Tends to pi / 2 as the number of bins grows.
    const float weight = bins * std::sin(std::numbers::pi_v<float> / (2 * bins));
    // At either end of the spectrum the missing neighbour is replaced by the bin itself.
    const float slope = NeighbourDifference(frames, bin > 0 ? bin - 1 : 0) -
                        NeighbourDifference(frames, std::min(bin + 1, last));
    const float estimate = weight * slope - (frames.previous[bin] + frames.next[bin]) / 2;
    return bin % 2 == 0 ? estimate : -estimate;
}

/// By spectral flatness: the geometric mean of the powers over the arithmetic one.
float Tonality(std::span<const float> power) {
    double sum = 0.0;
    double sumDb = 0.0;
    for (const double value : power) {
        sum += value;
        sumDb += PowerToDb(value);
    }
    // Silence has no flatness to measure, and the division below needs a positive sum. The negated
    // test also catches a NaN.
    if (!(sum > 0.0)) return 1.0f;
    const auto count = static_cast<double>(power.size());
    const double flatnessDb = sumDb / count - PowerToDb(sum / count);
    // A flatness of -30 dB gives 0.5, and -60 dB or less gives 1.
    return static_cast<float>(std::min(flatnessDb / kPureToneFlatnessDb, 1.0));
}

float PowerReference(const FrameLayout& layout) {
    const std::vector<float> constant = CalibrationCoefficients(layout);
    std::vector<float> power(layout.bins);
    EstimateMdstAndTonality({constant, constant, constant}, power);
    return power[0];
}

}  // namespace

float EstimateMdstAndTonality(const FrameTriple& frames, std::span<float> power) {
    float fromBelow = 0.0f;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const float mdst = EstimateMdst(frames, k);
        const float own = mdst - frames.current[k];
        // Bin 0 has no bin below it, so its own part counts twice. Three equal frames with c in
        // bin 0 give an mdst of -c, an own part of -2c and a power of 8c².
        if (k == 0) fromBelow = own;
        power[k] = own * own + fromBelow * fromBelow;
        // The opposite sign to this bin's own part; it has to be stored after the power is
        // written, since the next bin uses it.
        fromBelow = mdst + frames.current[k];
    }
    return Tonality(power);
}

void WienerGains(std::span<const float> coefficients, std::span<const float> profile,
                 std::span<float> weighted) {
    constexpr float kSteepness = 15.0f;
    for (std::size_t k = 0; k < weighted.size(); ++k) {
        const float magnitude = std::abs(coefficients[k]);
        // The strict comparison keeps a zero magnitude out of the division when the profile is not
        // negative. A coefficient at twice the profile is scaled by 0.5^15, about 0.00003, and one
        // at ten times by 0.9^15, about 0.2.
        weighted[k] = magnitude > profile[k]
                          ? std::pow(1.0f - profile[k] / magnitude, kSteepness) * coefficients[k]
                          : 0.0f;
    }
}

MaskingModel::MaskingModel(const FrameLayout& layout) : m_bandOfBin(layout.bins) {
    const float binHz =
        static_cast<float>(layout.sampleRate) / static_cast<float>(layout.frameLength);
    for (std::size_t k = 0; k < layout.bins; ++k) {
        // A bin belongs to the band that holds its upper edge, and an edge that coincides with a
        // band's stays in the lower band. At 48000 Hz and 2048 samples a bin is 23.4 Hz wide, so
        // bin 3 ends at 93.75 Hz in band 0 and bin 4 at 117.2 Hz in band 1.
        m_bandOfBin[k] = std::ranges::lower_bound(kBarkEdgesHz, static_cast<float>(k + 1) * binHz) -
                         kBarkEdgesHz.begin();
    }
    for (std::size_t i = 0; i < m_spreading.size(); ++i) {
        // Entries run from distance -24 to 24, matching the offset that Spreading adds to its
        // index.
        const int distance = static_cast<int>(i) - int{kBands - 1};
        m_spreading[i] = static_cast<float>(DbToPower(-std::abs(SpreadingDb(distance))));
    }
    const float reference = PowerReference(layout);
    for (std::size_t band = 0; band < kBands; ++band) {
        float gain = 0.0f;
        for (std::size_t masker = 0; masker < kBands; ++masker) gain += Spreading(masker, band);
        // Undoes the gain of the spreading, so that equal energies in all bands come out
        // unchanged.
        m_normalisation[band] = 1.0f / gain;
        m_absoluteThreshold[band] = static_cast<float>(
            reference * DbToPower(AbsoluteThresholdDbSpl(band) - kFullScaleDbSpl));
    }
}

MaskingModel::BandPowers MaskingModel::ComputeMaskingThreshold(std::span<const float> power,
                                                               float tonality) const {
    BandPowers energies{};
    for (std::size_t k = 0; k < power.size(); ++k) energies[m_bandOfBin[k]] += power[k];

    BandPowers thresholds;
    for (std::size_t band = 0; band < kBands; ++band) {
        float spread = 0.0f;
        for (std::size_t masker = 0; masker < kBands; ++masker)
            spread += energies[masker] * Spreading(masker, band);
        // Pure noise gives 5.5 dB in any band; a pure tone gives 15.5 dB in the first and 39.5 dB
        // in the last.
        const float offsetDb = tonality * (static_cast<float>(band + 1) + kToneMasksNoiseDb) +
                               (1.0f - tonality) * kNoiseMasksToneDb;
        thresholds[band] = std::max(spread * DbToPower(-offsetDb) * m_normalisation[band],
                                    m_absoluteThreshold[band]);
    }
    return thresholds;
}

}  // namespace sonavex::dehiss
