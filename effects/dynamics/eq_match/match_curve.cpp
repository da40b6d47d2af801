/*
 * Works out a gain for each target bin from two learnt spectra. Both are first divided by their
 * own mean, so that a difference in loudness does not count. The reference is then read by
 * frequency and not by index, because the two may differ in rate and in number of bins. Target
 * bins above the reference's band keep a gain of 1.
 */
#include "effects/dynamics/eq_match/match_curve.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "dsp/pcm.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::eqmatch {
namespace {

/// How many of a spectrum's bins lie below half of another rate.
std::size_t BinsWithin(float rateHz, const Spectrum& spectrum) {
    const auto count = static_cast<int32_t>(spectrum.values.size());
    // With 1024 bins at 48 kHz, 44100 / 48000 * 1024 is 940.8, so 940 bins count.
    const float bins = rateHz / static_cast<float>(spectrum.rateHz) * static_cast<float>(count);
    return static_cast<std::size_t>(TruncateSaturating(bins, 0, count));
}

/// Divides by the mean of the audible bins, unless that is all but zero.
std::vector<float> NormaliseSpectrum(const Spectrum& spectrum) {
    constexpr float kAudibleRateHz = 44100.0f;
    constexpr float kSmallestMean = 1e-6f;
    std::vector<float> values = spectrum.values;
    const auto audible = std::span(values).first(BinsWithin(kAudibleRateHz, spectrum));
    if (audible.empty()) return values;
    const auto mean =
        static_cast<float>(numeric::Sum(audible) / static_cast<double>(audible.size()));
    if (std::abs(mean) >= kSmallestMean) {
        for (float& value : values) value /= mean;
    }
    return values;
}

float Interpolate(std::span<const float> values, float position) {
    const auto last = static_cast<int32_t>(values.size() - 1);
    const int32_t below = TruncateSaturating(position, 0, last);
    // From the last bin upwards both neighbours are that bin, so the fraction no longer matters.
    const float fraction = position - std::trunc(position);
    return (1.0f - fraction) * values[below] + fraction * values[std::min(below + 1, last)];
}

}  // namespace

std::vector<CurvePoint> MatchCurve(const Spectrum& reference, const Spectrum& target,
                                   float strength) {
    const std::vector<float> wanted = NormaliseSpectrum(reference);
    const std::vector<float> present = NormaliseSpectrum(target);
    const auto bins = static_cast<float>(present.size());
    const auto referenceRateHz = static_cast<float>(reference.rateHz);
    const float referenceBinsPerBin = static_cast<float>(wanted.size()) *
                                      static_cast<float>(target.rateHz) / (referenceRateHz * bins);
    const std::size_t coveredBins = BinsWithin(referenceRateHz, target);

    std::vector<CurvePoint> curve(present.size());
    for (std::size_t j = 0; j < curve.size(); ++j) {
        const auto bin = static_cast<float>(j);
        // A point sits at the centre of its bin, so none falls on 0 or 1. MatchFilter::Design adds
        // the ends.
        curve[j] = {bin / bins + 0.5f / bins, 1.0f};
        // A bin of zero would divide by zero, and one gain that is not finite makes
        // MatchFilter::Design refuse the whole curve.
        if (j >= coveredBins || present[j] == 0.0f) continue;
        const float goal = Interpolate(wanted, bin * referenceBinsPerBin);
        // With a goal of 1.0, a present value of 0.5 and a strength of 0.5, the gain is 0.75 / 0.5
        // = 1.5. A strength of 0 gives 1.
        curve[j].gain = (strength * goal + (1.0f - strength) * present[j]) / present[j];
    }
    return curve;
}

}  // namespace sonavex::eqmatch
