/*
 * Holds the separate stages of the de-hiss effect to results worked out another way: direct sums,
 * sorted copies or values calculated by hand. The transforms are compared with textbook cosine and
 * Fourier sums, and the running statistics with a full sort at each step. The floor cleaning, the
 * gate and the masking model get small inputs whose outcome can be followed on paper. Several
 * tests carry state from one call to the next, so the order of their calls is part of what they
 * check.
 */
#include <gmock/gmock.h>

#include <numbers>

#include "effects/restoration/de_hiss/masking_model.h"
#include "effects/restoration/de_hiss/noise_floor_estimator.h"
#include "effects/restoration/de_hiss/robust_statistics.h"
#include "effects/restoration/de_hiss/spectral_gate.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace dehiss;
using testing::FloatNear;
using testing::Pointwise;

// The two directions are scaled differently: the forward sum has the factor 2 and the inverse 2 /
// length. Forward values therefore grow with the length, which is why their tolerance is the wider
// one.
TEST(DeHissTransforms, MatchTheirDirectSums) {
    for (const std::size_t length : {8, 16, 64, 512}) {
        const Signal frame = WhiteNoise(1.0, length);
        const Signal given = WhiteNoise(1.0, length / 2, 2);
        std::vector<double> coefficients(length / 2), samples(length);
        for (std::size_t n = 0; n < length; ++n) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const double kernel =
                    std::cos(2 * std::numbers::pi / length * (n + 0.5 + length / 4.0) * (k + 0.5));
                coefficients[k] += 2 * frame[n] * kernel;
                samples[n] += 2.0 / length * given[k] * kernel;
            }
        }
        Signal forward(length / 2), inverse(length);
        Mdct(length).Forward(frame, forward);
        FastImdct(length / 2).Process(given, inverse);
        EXPECT_THAT(forward, Pointwise(FloatNear(1e-4f), coefficients)) << length;
        EXPECT_THAT(inverse, Pointwise(FloatNear(1e-6f), samples)) << length;
    }
    // The reference at 192000 Hz is exactly four times that at 44100 Hz, although the rate is
    // about 4.35 times as high.
    EXPECT_NEAR(FrameLayout(44100).profileReference, 2876.01, 0.01);
    EXPECT_NEAR(FrameLayout(192000).profileReference, 11504.04, 0.01);
}

// The lengths combine the factors 2, 3 and 5, as 45 = 3 x 3 x 5 does. 14 needs a factor of 7 and
// must be refused.
TEST(DeHissTransforms, FftsMatchTheDftInEveryRadix) {
    for (const std::size_t points : {10, 12, 45, 120}) {
        const Signal in = WhiteNoise(1.0, points);
        std::vector<Complex> data;
        for (const float sample : in) data.push_back({sample, 0.0f});
        ImdctFftPlan(points).Backward(data);
        for (std::size_t k = 0; k < points; ++k) {
            // For real input the backward transform is the complex conjugate of the forward one,
            // so flipping the sign of the imaginary part gives the DFT bin.
            const std::complex<double> conjugate(data[k].re, -data[k].im);
            EXPECT_LT(std::abs(conjugate - DirectDftBin(in, k)), 1e-4) << points << ' ' << k;
        }
    }
    EXPECT_THROW(ImdctFftPlan(14), std::invalid_argument);

    const Signal in = WhiteNoise(1.0, 32);
    Signal packed = in, re = in, im(32);
    // The argument is the base-2 logarithm of the size, 2^5 = 32. The packed form keeps real parts
    // in the first 16 slots and imaginary parts in the rest, so slot 16 must hold the zero
    // imaginary part of bin 0. The scaled form is divided by 32.
    ComplexFft fft(5);
    fft.ForwardReal(packed);
    fft.ForwardScaled(re, im);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_LT(std::abs(std::complex<double>(packed[k], packed[16 + k]) - DirectDftBin(in, k)),
                  1e-5);
        EXPECT_LT(std::abs(32.0 * std::complex<double>(re[k], im[k]) - DirectDftBin(in, k)), 1e-5);
    }
}

TEST(DeHissStatistics, SlidingMedianAndDeviationMatchSorting) {
    Signal values = WhiteNoise(3.0, 300);
    for (float& value : values) value = std::round(value);  // many equal ones
    CRunningMedian window;
    std::size_t first = 0;
    for (std::size_t last = 0; last < values.size(); ++last) {
        window.Push(values[last]);
        // Pushing a 1 and taking it back must leave the window as it was, even when it already
        // holds other ones.
        window.Push(1.0f);
        window.PopBack();
        // Every third step the front moves up to two thirds of the newest index, so the window
        // both grows and shrinks. At last = 5 it holds values 3 to 5.
        for (; last % 3 == 2 && first < last * 2 / 3; ++first) window.PopFront();

        Signal sorted(&values[first], &values[last] + 1);
        std::ranges::sort(sorted);
        const float median = (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2;
        ASSERT_EQ(window.GetMedian(), median);
        for (float& value : sorted) value = std::abs(value - median);
        std::ranges::sort(sorted);
        // Unlike the median, the deviation takes the upper of two middle values without averaging:
        // the third of four.
        ASSERT_EQ(WindowMad(window.Sorted(), median), sorted[sorted.size() / 2]);
    }
}

TEST(DeHissStatistics, CleaningCutsAFloorAtItsKneeUnlessItIsSmooth) {
    Signal floor(100, 1.0f);
    for (std::size_t k = 0; k < 20; ++k) floor[k] = 50.0f - k;
    floor[60] = 0.0f;
    floor[61] = 0.5f;
    Signal expected = floor;
    NoiseFloorEstimator estimator;

    Signal smooth = floor;
    // With the flag set the ramp from 50 down to 31 survives, and only the empty bin 60 is filled,
    // with 0.5.
    EXPECT_EQ(estimator.CleanNoiseFloor(smooth, 99, true), 50.0f);
    expected[60] = 0.5f;
    EXPECT_EQ(smooth, expected);

    // Without it the result is 1, the ramp is cut down to that, and bin 60 is filled with 1. Bin
    // 61 keeps its 0.5 both times.
    EXPECT_EQ(estimator.CleanNoiseFloor(floor, 99, false), 1.0f);
    std::fill_n(expected.begin(), 20, 1.0f);
    expected[60] = 1.0f;
    EXPECT_EQ(floor, expected);
}

TEST(DeHissGate, HasASoftKneeAndOpenBinsSpreadAndLinger) {
    const Signal profile(8, 1.0f);
    SpectralGate gate(8);
    // Bin 0 is half way down its knee, and the knee of bin 4 is a quarter as wide.
    const auto knee = gate.Update(Signal{0.1f, 2, 2, 2, 0.1f, 2, 0, 2}, profile,
                                  {.reductionDb = 80, .kneeDb = 40});
    // 0.1 is 20 dB under the profile, half of the 40 dB knee, and a quadratic knee gives 80 x
    // 0.5^2 = 20 dB of reduction there, a gain of 0.1. For bin 4 the knee is 10 dB wide, so the
    // same level already gets the full 80 dB.
    EXPECT_THAT(Signal(knee.begin(), knee.end()),
                Pointwise(FloatNear(1e-6f), Signal{0.1f, 1, 1, 1, 1e-4f, 1, 1e-4f, 1}));

    const GateSettings settings{.reductionDb = 200, .hold = 3, .smoothing = 4};
    gate.Reset();
    gate.Update(Signal(8), profile, settings);
    Signal frame{0, 0, -2, 0, 0, 0, 0, 0};
    // The open bin spreads by 1 - distance / 4, and the whole shape then sinks by 0.2 a frame once
    // the input is silent. The 200 dB reduction leaves closed bins at practically zero, and the
    // negative sample shows that the sign does not matter.
    for (const double left : {1.0, 0.8, 0.6, 0.4, 0.2, 0.0}) {
        EXPECT_LT(MaxDifference(gate.Update(frame, profile, settings),
                                Scaled(Signal{0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0}, left)),
                  1e-6);
        frame[2] = 0.0f;
    }
}

TEST(DeHissMasking, AToneMasksItsOwnBandMostAndLessThanNoiseWould) {
    const FrameLayout layout(kRate);
    const auto measure = [&](const Signal& in, Signal& power) {
        std::vector frames(3, Signal(layout.bins));
        for (std::size_t i = 0; i < 3; ++i)
            FrameTransform(layout).Analyse(Slice(in, i * layout.bins, layout.frameLength),
                                           frames[i]);
        return EstimateMdstAndTonality({frames[0], frames[1], frames[2]}, power);
    };
    Signal power(layout.bins);
    EXPECT_LT(measure(WhiteNoise(0.1, 8192), power), 0.1f);
    // This call overwrites the power of the noise, so the thresholds below are those of the sine.
    EXPECT_EQ(measure(Sine(1000, 0.5, 8192), power), 1.0f);

    const MaskingModel model(layout);
    const auto tonal = model.ComputeMaskingThreshold(power, 1.0f);
    EXPECT_EQ(std::max_element(tonal.begin(), tonal.begin() + 20) - tonal.begin(),
              8);  // 920..1080 Hz
    // Taken as noise, the same power masks 18 dB more than when it is taken as a tone.
    EXPECT_NEAR(10 * std::log10(model.ComputeMaskingThreshold(power, 0.0f)[8] / tonal[8]),
                23.5 - 5.5, 0.01);
    // Silence must still give a threshold above zero, or a ratio to it would not be finite.
    EXPECT_THAT(model.ComputeMaskingThreshold(Signal(layout.bins), 1.0f),
                testing::Each(testing::Gt(0.0f)));

    Signal weighted(2);
    // The coefficient above the noise keeps its sign and comes out as -2 x 2^-15 = -2^-14. The one
    // below it becomes exactly zero.
    WienerGains(Signal{-2.0f, 0.5f}, Signal{1.0f, 1.0f}, weighted);
    EXPECT_EQ(weighted, (Signal{-0x1p-14f, 0.0f}));
}

}  // namespace
}  // namespace sonavex::test
