/*
 * Measures signals in three ways: sample by sample, by correlation with one frequency, and through
 * a power spectrum. The tone and spectrum meters share the Hann window and undo its loss in their
 * scaling. Levels are relative to 1.0, so a sine of amplitude 1 reads about -3 dB as RMS or band
 * level but 0 dB as tone level. The level and frequency meters throw on an empty signal.
 */
#include "tests/support/meters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sonavex::test {
namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Dot(SignalView a, SignalView b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += double{a[i]} * b[i];
    return sum;
}

// Measures the error against `scale` times the reference. A perfect match divides by zero and
// gives infinity.
double RatioDb(SignalView reference, SignalView signal, double scale) {
    double wanted = 0.0;
    double error = 0.0;
    for (std::size_t i = 0; i < std::min(reference.size(), signal.size()); ++i) {
        wanted += std::pow(scale * reference[i], 2);
        error += std::pow(signal[i] - scale * reference[i], 2);
    }
    return 10.0 * std::log10(wanted / error);
}

// The half-sample offset makes the window symmetric and keeps its ends above zero: length 4 gives
// about 0.15, 0.85, 0.85, 0.15, and length 1 gives 1.
double Hann(std::size_t i, std::size_t length) {
    return 0.5 -
           0.5 * std::cos(kTwoPi * (static_cast<double>(i) + 0.5) / static_cast<double>(length));
}

/// Stockham's radix-2 transform.
void Transform(std::vector<Complex>& x) {
    std::vector<Complex> y(x.size());
    // The size must be a power of two. Each pass writes its results already reordered into `y` and
    // swaps, so no bit reversal is needed at the end. Eight points take the passes (half, stride)
    // = (4, 1), (2, 2), (1, 4).
    for (std::size_t half = x.size() / 2, stride = 1; half > 0; half /= 2, stride *= 2) {
        for (std::size_t p = 0; p < half; ++p) {
            const Complex twiddle = std::polar(
                1.0, -std::numbers::pi * static_cast<double>(p) / static_cast<double>(half));
            for (std::size_t q = 0; q < stride; ++q) {
                const Complex a = x[q + stride * p];
                const Complex b = x[q + stride * (p + half)];
                y[q + stride * 2 * p] = a + b;
                y[q + stride * (2 * p + 1)] = (a - b) * twiddle;
            }
        }
        x.swap(y);
    }
}

/// The one-sided spectrum of the Hann-windowed, zero-padded signal. Its sum is the mean square.
class PowerSpectrum {
public:
    // `padding` has to be a power of two to keep the transform's size one: 1000 samples with a
    // padding of 2 make 2048 bins.
    PowerSpectrum(SignalView signal, uint32_t rate, std::size_t padding)
        : m_bins(std::bit_ceil(signal.size()) * padding) {
        for (std::size_t i = 0; i < signal.size(); ++i)
            m_bins[i] = signal[i] * Hann(i, signal.size());
        Transform(m_bins);
        const auto length = static_cast<double>(m_bins.size());
        m_binHz = rate / length;
        // The 2 stands for the mirrored negative frequencies, 0.375 is the mean square of the Hann
        // window, and `length` is the transform's own gain in energy.
        m_scale = 2.0 / (0.375 * static_cast<double>(signal.size()) * length);
    }

    double operator[](std::size_t bin) const { return m_scale * std::norm(m_bins[bin]); }
    std::size_t BinOf(double hz) const {
        // Rounding up gives the first bin at or above `hz`, so adjoining bands that exclude their
        // upper bin share none. At 48000 Hz and 4096 bins, 1000 Hz is bin 86. The cap is the bin
        // at half the rate.
        return std::min(static_cast<std::size_t>(std::ceil(hz / m_binHz)), m_bins.size() / 2);
    }
    double BinHz() const { return m_binHz; }

private:
    std::vector<Complex> m_bins;
    double m_binHz;
    double m_scale;
};

/// A level of nothing would pass any test for "quiet enough".
void RequireSamples(SignalView signal) {
    if (signal.empty()) throw std::invalid_argument("there is nothing to measure");
}

}  // namespace

double RmsDb(SignalView signal) {
    RequireSamples(signal);
    return 10.0 * std::log10(Dot(signal, signal) / static_cast<double>(signal.size()));
}

double Peak(SignalView signal) {
    // The difference from silence is the peak, which makes it infinite for a NaN and 0 for an
    // empty signal.
    return MaxDifference(signal, Signal(signal.size()));
}

bool AllFinite(SignalView signal) {
    return std::ranges::all_of(signal, [](float sample) { return std::isfinite(sample); });
}

double MaxDifference(SignalView a, SignalView b) {
    if (a.size() != b.size()) return INFINITY;
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double difference = std::abs(double{a[i]} - b[i]);
        // std::max would drop a NaN in second place, so it is turned into infinity, which then
        // stays the largest.
        largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
    }
    return largest;
}

double SnrDb(SignalView reference, SignalView signal) {
    return RatioDb(reference, signal, 1.0);
}

double SiSdrDb(SignalView reference, SignalView signal) {
    // Without the trim, the reference's energy would include samples that the cross product leaves
    // out, and the fitted scale would be too small.
    reference = Slice(reference, 0, signal.size());
    // This scale gives the smallest squared error: a signal that is half the reference gets 0.5
    // and leaves no error.
    return RatioDb(reference, signal, Dot(reference, signal) / Dot(reference, reference));
}

double ToneAmplitude(SignalView signal, double frequencyHz, uint32_t rate) {
    RequireSamples(signal);
    Complex sum;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        sum += signal[i] * Hann(i, signal.size()) *
               std::polar(1.0, -kTwoPi * frequencyHz * static_cast<double>(i) / rate);
    }
    // The window averages 0.5 and a real tone puts half its amplitude at the negative frequency,
    // hence the factor 4.
    return 4.0 * std::abs(sum) / static_cast<double>(signal.size());
}

double ToneLevelDb(SignalView signal, double frequencyHz, uint32_t rate) {
    return 20.0 * std::log10(ToneAmplitude(signal, frequencyHz, rate));
}

double BandLevelDb(SignalView signal, double lowHz, double highHz, uint32_t rate) {
    RequireSamples(signal);
    const PowerSpectrum spectrum(signal, rate, 1);
    double power = 0.0;
    // A band too narrow to contain a bin sums to nothing and reads as minus infinity.
    for (std::size_t k = spectrum.BinOf(lowHz); k < spectrum.BinOf(highHz); ++k)
        power += spectrum[k];
    return 10.0 * std::log10(power);
}

double DominantFrequency(SignalView signal, double lowHz, double highHz, uint32_t rate) {
    RequireSamples(signal);
    const PowerSpectrum spectrum(signal, rate, 2);
    // Starts at bin 1 at the lowest, because the bin below the peak is read afterwards.
    std::size_t peak = std::max<std::size_t>(spectrum.BinOf(lowHz), 1);
    for (std::size_t k = peak; k < spectrum.BinOf(highHz); ++k) {
        if (spectrum[k] > spectrum[peak]) peak = k;
    }
    // Fits a parabola through the logarithms of the peak and its neighbours. With below = -1 and
    // above = -3 the shift is 0.5 * 2 / -4 = -0.25 bins, towards the stronger neighbour.
    const double below = std::log(spectrum[peak - 1] / spectrum[peak]);
    const double above = std::log(spectrum[peak + 1] / spectrum[peak]);
    return (static_cast<double>(peak) + 0.5 * (below - above) / (below + above)) * spectrum.BinHz();
}

Complex DirectDftBin(SignalView signal, std::size_t k) {
    Complex sum;
    for (std::size_t n = 0; n < signal.size(); ++n) {
        // Whole turns are removed while still in integers, which keeps the angle exact for large
        // products: k = 3, n = 5 of 8 samples is 15 % 8 = 7, or 7/8 of a turn.
        const double turns =
            static_cast<double>(k * n % signal.size()) / static_cast<double>(signal.size());
        sum += double{signal[n]} * std::polar(1.0, -kTwoPi * turns);
    }
    return sum;
}

}  // namespace sonavex::test
