/*
 * Compares several Fourier transforms with a directly summed DFT, with their own inverses or with
 * each other, and then checks phase reconstruction built on such frames. The routines pack their
 * spectra differently, so much of the code here unpacks bins into complex numbers before
 * comparing. Tables supplies the caller-owned work areas of rdft and cdft, which keep their
 * contents between calls and may be reused for shorter lengths. The PhaseReconstruction fixture
 * turns a signal into magnitudes and back, and rates phases by how well the magnitudes survive
 * that trip.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>

#include "dsp/fft/beat_fft.h"
#include "dsp/fft/dft_frame.h"
#include "dsp/fft/real_fft.h"
#include "dsp/fft/split_radix.h"
#include "dsp/fft/transform.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using Complex = std::complex<double>;

/// Work areas of exactly the promised size.
struct Tables {
    // For n = 8192 this gives 2 + 64 = 66 integers. The vectors start zeroed, so the first
    // transform finds no tables and has to build them.
    Tables(int n, int floats) : ip(2 + static_cast<std::size_t>(std::sqrt(n / 2))), w(floats) {}
    std::vector<int> ip;
    Signal w;
};

/// Every bin of a short transform, and a spread of odd and even ones of a long one.
std::size_t BinStep(std::size_t length) {
    // The product is taken before the OR: up to 256 it is 0 and the step 1; for 1024 it is 64 and
    // the step 65. The step is always odd, so odd and even bins alternate.
    return length / 16 * (length > 256) | 1;
}

void ExpectRealTransform(int n, Tables& tables) {
    SCOPED_TRACE(n);
    const Signal signal = WhiteNoise(1.0, n);
    // The bins of white noise grow with the square root of n, and so does the rounding error
    // allowed.
    const double tolerance = 3e-6 * std::sqrt(n);
    Signal a = signal;
    rdft(n, 1, a.data(), tables.ip.data(), tables.w.data());
    EXPECT_NEAR(a[0], DirectDftBin(signal, 0).real(), tolerance);
    // Bins 0 and n/2 of a real signal are real, so the second one is stored where the imaginary
    // part of bin 0 would be.
    EXPECT_NEAR(a[1], DirectDftBin(signal, n / 2).real(), tolerance);
    for (std::size_t k = 1; k < signal.size() / 2; k += BinStep(n)) {
        // rdft stores the imaginary parts with the opposite sign to DirectDftBin, hence the minus.
        ASSERT_LT(std::abs(Complex(a[2 * k], -a[2 * k + 1]) - DirectDftBin(signal, k)), tolerance)
            << k;
    }
    // The inverse works in place on the spectrum just checked and does not scale, so the signal
    // returns n/2 times too large.
    rdft(n, -1, a.data(), tables.ip.data(), tables.w.data());
    EXPECT_LT(MaxDifference(Scaled(a, 2.0 / n), signal), 5e-6);
}

TEST(SplitRadix, RealTransformMatchesTheDirectSumAtEveryLength) {
    // The length doubles up to 2^16, jumps once to 2^20, and ends when the next doubling passes
    // the limit.
    for (int n = 2; n <= 1 << 20; n *= n == 1 << 16 ? 16 : 2) {  // the last two run on threads
        Tables tables(n, n / 2);
        ExpectRealTransform(n, tables);
    }
}

TEST(SplitRadix, WorksOnTheCallingThreadWhenNoThreadCanBeStarted) {
    const int n = 1 << 20;  // large enough for four threads
    Tables tables(n, n / 2);
    const Signal signal = WhiteNoise(1.0, n);
    Signal threaded = signal;
    rdft(n, 1, threaded.data(), tables.ip.data(), tables.w.data());

    pthread_attr_t usual, impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    // No address space can hold a stack of 2^60 bytes, so starting a thread with default
    // attributes fails.
    pthread_attr_setstacksize(&impossible, std::size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    Signal alone = signal;
    rdft(n, 1, alone.data(), tables.ip.data(), tables.w.data());
    // The default attributes belong to the whole process and must be put back before other tests
    // start threads.
    pthread_setattr_default_np(&usual);
    // Exact equality is required: the number of threads may not change even the rounding.
    EXPECT_EQ(alone, threaded);
}

TEST(SplitRadix, LargerTablesServeEverySmallerLength) {
    // Going from the longest length down, the tables are built once. ip[0] must still be 2048 =
    // 8192/4 at the end, which shows that shorter transforms did not rebuild them.
    Tables tables(8192, 4096);
    for (int n = 8192; n >= 2; n /= 2) ExpectRealTransform(n, tables);
    EXPECT_EQ(tables.ip[0], 2048);
}

TEST(SplitRadix, ComplexTransformMatchesTheDirectSumWithEitherSign) {
    for (int n = 4; n <= 2048; n *= 2) {
        Tables tables(n, n / 4);
        const Signal re = WhiteNoise(1.0, n / 2), im = WhiteNoise(1.0, n / 2, 2);
        for (const int sign : {-1, 1}) {
            Signal a;
            for (std::size_t i = 0; i < re.size(); ++i) a.insert(a.end(), {re[i], im[i]});
            cdft(n, sign, a.data(), tables.ip.data(), tables.w.data());
            for (std::size_t k = 0; k < re.size(); k += BinStep(n)) {
                // The positive sign runs through the bins backwards. At k = 0 this asks for bin
                // n/2, one past the last, which equals bin 0 because the DFT is periodic.
                const std::size_t bin = sign < 0 ? k : re.size() - k;
                const Complex expected =
                    DirectDftBin(re, bin) + Complex(0, 1) * DirectDftBin(im, bin);
                ASSERT_LT(std::abs(Complex(a[2 * k], a[2 * k + 1]) - expected), 1e-4)
                    << n << ' ' << k;
            }
        }
    }
}

TEST(SplitRadix, TheVariantIgnoresTheLastQuarter) {
    Tables tables(64, 32);
    Signal zeroed = Concatenate(WhiteNoise(1.0, 48), Signal(16));
    // A single NaN read from the last 16 inputs would spread through the spectrum, and as NaN
    // equals nothing, the comparison would fail.
    Signal junk = Concatenate(WhiteNoise(1.0, 48), Signal(16, NAN));
    rdft(64, 1, zeroed.data(), tables.ip.data(), tables.w.data());
    rdft(64, 1, junk.data(), tables.ip.data(), tables.w.data(), 1);
    EXPECT_EQ(junk, zeroed);
}

TEST(FixedRealFft, MatchesTheDirectSum) {
    const Signal signal = WhiteNoise(1.0, 4096);
    Signal f(4096);
    realfft::FixedRealFft<12>().do_fft(f, signal);
    for (std::size_t k = 0; k <= 2048; k += k < 9 ? 1 : 2039 / 40) {
        // Real parts lie at f[0] to f[2048], negated imaginary parts after them. For k = 0 the
        // second index would hit f[2048], a real part, so the imaginary part is set to 0 instead.
        const Complex bin(f[k], k % 2048 == 0 ? 0.0f : -f[2048 + k]);
        ASSERT_LT(std::abs(bin - DirectDftBin(signal, k)), 2e-4) << k;
    }
}

TEST(RealFft, InvertsTheSpectrumAtEveryLength) {
    for (std::size_t n = 1; n <= 32768; n *= 2) {
        const Signal signal = WhiteNoise(1.0, n);
        std::vector<double> x(signal.begin(), signal.end()), ccs(n + 2), f(n);
        numeric::RealTransform<double>(n).Forward(x, ccs);
        // Repacks interleaved pairs into the layout do_ifft reads. For n = 8, f[0] to f[4] are the
        // real parts and f[5] to f[7] the negated imaginary parts of bins 1 to 3.
        for (std::size_t k = 0; k <= n / 2; ++k) f[k] = ccs[2 * k];
        for (std::size_t k = 1; k < n / 2; ++k) f[n / 2 + k] = -ccs[2 * k + 1];
        // Cleared so that a transform that wrote nothing could not pass on the old samples.
        std::ranges::fill(x, 0.0);
        realfft::RealFft<double> fft(n);
        fft.do_ifft(f, x);
        fft.rescale(x);
        for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(x[i], signal[i], 1e-11) << n;
    }
}

TEST(Transform, GivesTheMagnitudesOfAnOddLengthAndRefusesUnsupportedSizes) {
    Dft dft(5);
    // An impulse has a flat spectrum, so the 5/2 + 1 = 3 bins read 2 and the fourth place stays 0.
    dft.Forward(Impulse(5, 1, 2.0f));
    Signal magnitudes(4);
    dft.Magnitude(magnitudes);
    EXPECT_LT(MaxDifference(magnitudes, Signal{2, 2, 2, 0}), 1e-6);
    EXPECT_THROW(Dft{0}, std::runtime_error);
    for (const std::size_t size : {256, 3072, 16384}) EXPECT_THROW(Fft{size}, std::runtime_error);
}

TEST(BeatFft, TheWindowSumTurnsAPeakIntoAnAmplitude) {
    const auto fft = CoreBeat::CreateIPPFFT();
    fft->Init(256);
    // A second Init must replace the first size completely.
    fft->Init(1024);
    // 255.75 is half of 511.5, the sum of a symmetric 1024-point Hann window. A real sine puts
    // half its amplitude into the positive bin, so dividing by this value gives the amplitude
    // directly.
    EXPECT_FLOAT_EQ(fft->GetWindowSum(), 255.75f);
    fft->ForwardMagnitude(Sine(100, 0.3, 1024, 1024));
    Signal magnitudes(513, -1.0f), powers(512);
    fft->Magnitude(magnitudes);
    fft->PowerSpectrum(powers);
    EXPECT_NEAR(magnitudes[100] / fft->GetWindowSum(), 0.3, 1e-4);
    EXPECT_FLOAT_EQ(powers[100], magnitudes[100] * magnitudes[100]);
    // With room for 513 values, just 512 are written; the bin at half the rate is left out.
    EXPECT_EQ(magnitudes[512], -1.0f);
    EXPECT_THROW(fft->Init(1000), std::runtime_error);
}

class PhaseReconstruction : public testing::Test {
protected:
    static constexpr std::size_t kSize = 256, kHop = 64, kFrames = 40;

    CDftFrame::Frames Analyse(SignalView signal) {
        CDftFrame::Frames magnitudes(kFrames, Signal(kSize / 2 + 1));
        for (std::size_t t = 0; t < kFrames; ++t) {
            numeric::Multiply(m_window, Slice(signal, t * kHop), m_frame);
            m_dft.Forward(m_frame);
            m_dft.Magnitude(magnitudes[t]);
        }
        return magnitudes;
    }

    /// How well the magnitudes survive resynthesis with these phases.
    double ConsistencyDb(const CDftFrame::Frames& magnitudes, const CDftFrame::Frames& phases) {
        Signal signal(kFrames * kHop + kSize);
        for (std::size_t t = 0; t < kFrames; ++t) {
            numeric::PolarToCartesian(magnitudes[t], phases[t], m_dft.Spectrum());
            m_dft.Inverse(m_frame);
            // The window is applied again on output. Squared Hann windows a quarter of their
            // length apart add up to 1.5, which is divided out below.
            numeric::AddProduct(m_frame, m_window, std::span(signal).subspan(t * kHop, kSize));
        }
        const CDftFrame::Frames again = Analyse(Scaled(signal, 1 / 1.5));
        Signal wanted, found;
        // The first and last frames lack the full overlap of 256/64 = 4 windows, so their level
        // would be wrong whatever the phases.
        for (std::size_t t = 4; t < kFrames - 4; ++t) {
            wanted = Concatenate(wanted, magnitudes[t]);
            found = Concatenate(found, again[t]);
        }
        return SnrDb(wanted, found);
    }

    Dft m_dft{kSize};
    Signal m_window = numeric::HannWindow(kSize);
    Signal m_frame = Signal(kSize);
};

TEST_F(PhaseReconstruction, IteratingMakesTheFramesConsistentAndMomentumHelps) {
    const CDftFrame::Frames magnitudes = Analyse(Buzz(700, 0.5, kFrames * kHop + kSize));
    const auto consistencyAfter = [&](int iterations, float alpha) {
        CDftFrame::Frames phases;
        // A new CDftFrame for each run keeps history from one setting out of the next.
        CDftFrame(kSize, kHop, 4).ReconstructPhase(magnitudes, phases, iterations, alpha);
        return ConsistencyDb(magnitudes, phases);
    };
    EXPECT_LT(consistencyAfter(0, 0.99f), 6.0);
    EXPECT_GT(consistencyAfter(30, 0.99f), 20.0);
    EXPECT_GT(consistencyAfter(30, 0.99f), consistencyAfter(30, 0.0f) + 2.0);
}

TEST_F(PhaseReconstruction, TheHistoryShapesTheNextBatchUntilItIsCleared) {
    const CDftFrame::Frames magnitudes = Analyse(WhiteNoise(0.3, kFrames * kHop + kSize));
    CDftFrame frame(kSize, kHop, 4);
    CDftFrame::Frames first, second, third;
    frame.ReconstructPhase(magnitudes, first, 2, 0.99f);
    frame.ReconstructPhase(magnitudes, second, 2, 0.99f);
    frame.ClearHistory();
    frame.ReconstructPhase(magnitudes, third, 2, 0.99f);
    ASSERT_EQ(second.size(), kFrames);
    // The earlier batch alters the start of the next one, but in two iterations its influence does
    // not reach the last of the 40 frames. After ClearHistory the result must repeat the first
    // exactly.
    EXPECT_NE(second.front(), first.front());
    EXPECT_EQ(second.back(), first.back());
    EXPECT_EQ(third, first);
}

}  // namespace
}  // namespace sonavex::test
