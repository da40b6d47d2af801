/*
 * Compares the numeric routines with slow reference sums in double, with closed formulas or with
 * small systems solved by hand. The references follow the definitions directly, so the fast paths
 * for long inputs and odd lengths are measured against something that shares none of their code.
 * Inputs are mainly seeded noise, and tolerances follow the precision of the type. Several tests
 * work in place or on shifted buffers, since callers may do the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "platform/numeric/biquad.h"
#include "platform/numeric/cholesky.h"
#include "platform/numeric/correlation.h"
#include "platform/numeric/fir_filter.h"
#include "platform/numeric/real_transform.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace numeric;

/// A signal of one length and a spectrum of bins 0..N/2 with their transforms by the direct sums,
/// in double. The spectrum belongs to no real signal: its imaginary parts at bin 0 and, for even
/// lengths, at N/2 are not zero, and an inverse must ignore them.
struct DirectSums {
    explicit DirectSums(std::size_t length)
        : signal(WhiteNoise(1.0, length)), spectrum(WhiteNoise(1.0, 2 * (length / 2 + 1), 2)) {
        std::vector<double> cosine(length), sine(length);
        for (std::size_t n = 0; n < length; ++n) {
            const double angle =
                2 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(length);
            cosine[n] = std::cos(angle);
            sine[n] = std::sin(angle);
        }
        signalBins.resize(spectrum.size());
        for (std::size_t k = 0; 2 * k <= length; ++k) {
            for (std::size_t n = 0; n < length; ++n) {
                // The angle repeats after length steps, so k * n % length finds it in the table
                // without computing large angles. Bins are stored as real and imaginary part in
                // turn.
                signalBins[2 * k] += signal[n] * cosine[k * n % length];
                signalBins[2 * k + 1] -= signal[n] * sine[k * n % length];
            }
        }
        spectrumSamples.resize(length);
        for (std::size_t n = 0; n < length; ++n) {
            double sum = spectrum[0];
            for (std::size_t k = 1; 2 * k <= length; ++k) {
                const double re = spectrum[2 * k], im = 2 * k == length ? 0 : spectrum[2 * k + 1];
                const double term = re * cosine[k * n % length] - im * sine[k * n % length];
                // A bin strictly between 0 and N/2 also stands for its mirror image N - k and
                // counts twice. With length 4, bin 1 counts for bin 3 as well, while bins 0 and 2
                // count once.
                sum += 2 * k == length ? term : 2 * term;
            }
            spectrumSamples[n] = sum / static_cast<double>(length);
        }
    }

    Signal signal;
    std::vector<double> signalBins;
    Signal spectrum;
    std::vector<double> spectrumSamples;
};

/// The norm of the difference as a fraction of the norm of the reference.
double RelativeError(std::span<const double> reference, auto&& values) {
    // The reference sets the number of values compared; values may be longer, as the padded
    // spectrum is. The reference must not be all zeros.
    double error = 0, norm = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        error += std::pow(static_cast<double>(values[i]) - reference[i], 2);
        norm += reference[i] * reference[i];
    }
    return std::sqrt(error / norm);
}

// Checks the forward, inverse and packed transforms of one length in the precision of T, with
// samples and spectrum starting misalignment elements into their storage.
template <typename T>
void ExpectDirectSumAndRoundTrip(const DirectSums& direct, std::size_t misalignment,
                                 double tolerance) {
    const std::size_t length = direct.signal.size();
    // A spectrum needs up to length + 2 values; one more leaves space for the shift by one
    // element.
    std::vector<T> samplesStorage(length + 1), ccsStorage(length + 3), pack(length), back(length);
    const auto samples = std::span(samplesStorage).subspan(misalignment, length);
    const auto ccs = std::span(ccsStorage).subspan(misalignment);

    RealTransform<T> transform(length);
    std::ranges::copy(direct.signal, samples.begin());
    transform.Forward(samples, ccs);
    EXPECT_LT(RelativeError(direct.signalBins, ccs), tolerance);

    std::ranges::copy(direct.spectrum, ccs.begin());
    // The whole storage is compared afterwards, because the inverse must not use its input as
    // scratch space.
    const std::vector<T> before = ccsStorage;
    transform.Inverse(ccs, samples);
    EXPECT_EQ(ccsStorage, before);
    EXPECT_LT(RelativeError(direct.spectrumSamples, samples), tolerance);

    // The inverse has overwritten the samples, so the signal is copied in again.
    std::ranges::copy(direct.signal, samples.begin());
    transform.ForwardPacked(samples, pack);
    EXPECT_NEAR(pack[0], direct.signalBins[0], tolerance * 100);
    // The packed form leaves out the imaginary part of bin 0. Its last value is the real part of
    // bin N/2 for an even length and the imaginary part of the last bin for an odd one: index 6
    // for length 6, index 5 for length 5. A length of 1 has bin 0 alone.
    EXPECT_NEAR(pack.back(), direct.signalBins[length == 1 ? 0 : length], tolerance * 100);
    RealTransform<T>(length, InverseScaling::kNone).InversePacked(pack, back);
    // Without scaling the round trip returns the signal times its length, which is divided out
    // here.
    for (std::size_t i = 0; i < length; ++i)
        ASSERT_NEAR(back[i] / static_cast<T>(length), direct.signal[i], tolerance * 5);
}

TEST(RealTransform, MatchesTheDirectSumAtEveryLengthAndAlignment) {
    // Smooth lengths, and frame lengths of the spectral effects at 44.1, 48 and 96 kHz whose large
    // prime factors take another algorithm: 1394 = 2 17 41, 1411 = 17 83, 1412 = 4 353,
    // 940 = 4 5 47, 2820 = 4 3 5 47, 2788 = 4 17 41, and the primes 67 and 1009.
    for (const std::size_t length :
         {1, 2, 5, 6, 64, 67, 1024, 1280, 1394, 1411, 1412, 940, 1009, 2788, 2820, 4096}) {
        SCOPED_TRACE(length);
        const DirectSums direct(length);
        for (const std::size_t misalignment : {0, 1}) {
            ExpectDirectSumAndRoundTrip<float>(direct, misalignment, 1e-6);
            ExpectDirectSumAndRoundTrip<double>(direct, misalignment, 1e-14);
        }
    }
    EXPECT_THROW(RealTransform<float>(0), std::runtime_error);
}

TEST(RealTransform, IsPlannedAndSharedFromManyThreads) {
    const Signal signal = WhiteNoise(1.0, 1000);
    RealTransform<float> shared(1000);
    Signal expected(1002);
    shared.Forward(signal, expected);
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
        // The copy is made in the starting thread, so each thread transforms with its own object
        // while others of the same length are at work.
        threads.emplace_back([&, t, copy = shared]() mutable {
            for (std::size_t i = 1; i < 20; ++i) {
                // Creates transforms of many lengths while other threads do likewise. Some lengths
                // coincide: 14 is both 7 * 2 + 0 and 7 * 1 + 7.
                const RealTransform<float> other(7 * i + t);
                Signal spectrum(1002);
                copy.Forward(signal, spectrum);
                EXPECT_EQ(spectrum, expected);
            }
        });
    }
}

TEST(VectorMath, PolarFormsAgreeWithTheComplexNumbers) {
    Signal bins = WhiteNoise(3.0, 2 * 301);
    // For a real part of -0 and an imaginary part of 0, std::atan2 gives pi, but the phase of an
    // empty bin is expected to be 0. The loop below therefore starts at bin 1.
    bins[0] = -0.0f;
    bins[1] = 0.0f;
    Signal magnitudes(301), phases(301), back(bins.size());
    CartesianToPolar(bins, magnitudes, phases);
    EXPECT_EQ(phases[0], 0.0f);
    for (std::size_t k = 1; k < 301; ++k)
        EXPECT_NEAR(phases[k], std::atan2(bins[2 * k + 1], bins[2 * k]), 1e-6);
    PolarToCartesian(magnitudes, phases, back);
    EXPECT_LT(MaxDifference(bins, back), 1e-5);

    const Signal twos(301, 2.0f);
    PolarToCartesian(twos, phases, back);
    // Giving the bins a new magnitude must equal rebuilding them from that magnitude and the old
    // phases, including the empty bin, which becomes 2 + 0i.
    ImposeMagnitudes(twos, bins);
    EXPECT_LT(MaxDifference(bins, back), 1e-5);
}

TEST(VectorMath, LogarithmsAndExponentialsKeepTheirLimits) {
    Signal values(37, 100.0f), logs(37), back(37);
    values[3] = 0.0f;
    Log10(values, logs);
    // Zero becomes minus infinity rather than an error or NAN, and the exponential brings it back
    // to zero.
    EXPECT_EQ(logs[3], -INFINITY);
    EXPECT_NEAR(logs[4], 2.0f, 1e-6);
    Exp10(logs, back);
    EXPECT_LT(MaxDifference(values, back), 1e-4);
    Log(values, logs);
    Exp(logs, back);
    EXPECT_LT(MaxDifference(values, back), 1e-4);
}

TEST(Windows, SymmetricOnesEndWhereTheyBegin) {
    EXPECT_LT(MaxDifference(HannWindow(5), Signal{0, 0.5f, 1, 0.5f, 0}), 1e-7);
    // The periodic form leaves out the closing 0.08, which would be the first value of the next
    // period.
    EXPECT_LT(
        MaxDifference(HammingWindow(4, WindowForm::kPeriodic), Signal{0.08f, 0.54f, 1, 0.54f}),
        1e-7);
    EXPECT_LT(MaxDifference(BlackmanWindow(5), Signal{0, 0.34f, 1, 0.34f, 0}), 1e-7);
}

// Samples past the end of the signal count as zero, so a lag beyond its length gives 0.
double DirectCorrelation(SignalView pattern, SignalView signal, std::size_t lag) {
    double sum = 0.0;
    for (std::size_t n = 0; n < pattern.size() && n + lag < signal.size(); ++n)
        sum += double{pattern[n]} * signal[n + lag];
    return sum;
}

TEST(Correlation, MatchesTheDirectSumWhetherOrNotItGoesByFft) {
    for (const auto& [length, lags] : {std::pair{9u, 3u}, {50u, 61u}, {2048u, 513u}}) {
        // With length + lags - 1 samples the pattern fits completely at the largest lag: 9 + 3 - 1
        // = 11. In the second case the lags exceed the pattern's own length, so the last
        // autocorrelation values are 0.
        const Signal pattern = WhiteNoise(0.1, length),
                     signal = WhiteNoise(0.1, length + lags - 1, 2);
        Signal cross(lags), self(lags);
        CrossCorrelator(length, lags).Correlate(pattern, signal, cross);
        Autocorrelate(pattern, self);
        for (std::size_t k = 0; k < lags; ++k) {
            ASSERT_NEAR(cross[k], DirectCorrelation(pattern, signal, k), 1e-5);
            ASSERT_NEAR(self[k], DirectCorrelation(pattern, pattern, k), 1e-5);
        }
    }
}

TEST(FirFilter, MatchesTheConvolutionSumInPlaceForShortAndLongBlocks) {
    for (const auto& [tapCount, frames] :
         {std::pair{1u, 10u}, {31u, 2000u}, {1025u, 7u}, {1025u, 3000u}}) {
        const Signal taps = WhiteNoise(0.05, tapCount),
                     stream = WhiteNoise(0.3, tapCount - 1 + frames, 2);
        Signal block(stream.end() - frames, stream.end());
        // The filter takes the tapCount - 1 samples before the block as history; for a single tap
        // that is empty. Seven frames with 1025 taps make a block much shorter than its history.
        FirFilter(taps).Filter(Slice(stream, 0, tapCount - 1), block, block);
        // Convolution is correlation with the taps reversed: lag i lines the first tap up with
        // frame i of the block.
        const Signal reversed(taps.rbegin(), taps.rend());
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_NEAR(block[i], DirectCorrelation(reversed, stream, i), 1e-5);
    }
}

TEST(BiquadCascade, TwoNotchesRemoveTheirTonesAcrossBlocks) {
    const auto notch = [](double hz) {
        const double c = -2 * std::cos(2 * std::numbers::pi * hz / kRate);
        // The zeros lie on the unit circle at the tone's frequency and remove it; the poles at the
        // same angle with radius 0.999 keep the notch narrow.
        return BiquadTaps{1, c, 1, 0.999 * c, 0.999 * 0.999};
    };
    BiquadCascade filter(std::array{notch(100), notch(300)});
    Signal signal = Mix(Mix(Sine(100, 0.3, kRate), Sine(300, 0.3, kRate)), Sine(5000, 0.1, kRate));
    // The state must carry over from block to block, or each border would start a new transient.
    for (std::size_t at = 0; at < kRate; at += 100)
        filter.Process(Slice(signal, at, 100), std::span(signal).subspan(at));
    // The notches have settled in the second half. What remains is the 5000 Hz tone of amplitude
    // 0.1, whose RMS of 0.0707 is -23.0 dB.
    EXPECT_NEAR(RmsDb(Slice(signal, kRate / 2)), -23.0, 0.05);
}

TEST(Cholesky, SolvesAPositiveDefiniteSystemAndReportsAnyOther) {
    // The 99 stands where the lower triangle would hold 2 and must not be read. The solution
    // replaces b: 4 * 1 + 2 * 2 = 8 and 2 * 1 + 3 * 2 = 8.
    Signal matrix{4, 2, 99, 3}, b{8, 8};
    ASSERT_TRUE(SolveCholesky(matrix, b));
    EXPECT_LT(MaxDifference(b, Signal{1, 2}), 1e-6);
    // The first matrix is symmetric but not positive definite, since its second pivot is 1 - 2 * 2
    // = -3. The NAN has to be reported as well, not carried into the result.
    for (Signal bad : {Signal{1, 2, 2, 1}, Signal{NAN, 0, 0, 1}})
        EXPECT_FALSE(SolveCholesky(bad, b));
}

}  // namespace
}  // namespace sonavex::test
