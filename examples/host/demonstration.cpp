/*
 * Measures what a denoiser achieves on a signal whose clean form is known. Demonstrate builds a
 * melody, runs a hissy copy of it through denoise-general, and compares both the copy and the
 * result with the untouched melody. The clean samples must therefore outlive the run unchanged.
 */
#include "demonstration.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <random>

#include "driver/catalogue.h"

namespace sonavex::host {
namespace {

constexpr uint32_t kRate = 48000;
constexpr std::size_t kNoteFrames = kRate / 2;
constexpr double kMelodyHz[] = {220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 220.0};

/// Notes with a few harmonics, each followed by a rest as long as itself.
std::vector<float> Melody() {
    std::vector<float> melody;
    for (const double hertz : kMelodyHz) {
        for (std::size_t i = 0; i < kNoteFrames; ++i) {
            const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kRate;
            // Half a sine, so that each note starts and ends near zero without a click.
            const double swell = std::sin(std::numbers::pi * static_cast<double>(i) / kNoteFrames);
            double sample = 0.0;
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                sample += std::sin(harmonic * phase) / harmonic;
            // The six harmonics sum to at most 2.45, so the peak stays below 0.49 and leaves
            // headroom for the hiss.
            melody.push_back(static_cast<float>(0.2 * swell * sample));
        }
        melody.resize(melody.size() + kNoteFrames);
    }
    return melody;
}

std::vector<float> WithHiss(std::vector<float> samples) {
    // Seeded by default, so repeated runs get the same hiss.
    std::minstd_rand generator;
    std::normal_distribution<float> hiss(0.0f, 0.03f);
    for (float& sample : samples) sample += hiss(generator);
    return samples;
}

// Compares sample by sample, so a delay or a change of level counts as noise too. A signal with
// 100 times the energy of the error gives 20 dB.
double SignalToNoiseDb(std::span<const float> clean, std::span<const float> heard) {
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < std::min(clean.size(), heard.size()); ++i) {
        signal += clean[i] * clean[i];
        noise += (heard[i] - clean[i]) * (heard[i] - clean[i]);
    }
    return 10.0 * std::log10(signal / noise);
}

}  // namespace

void Demonstrate(const Library& library, std::ostream& out) {
    const std::vector<float> melody = Melody();
    Clip noisy(kRate, 1, WithHiss(melody));
    Clip denoised;
    Run(library, FindEffect("denoise-general"), {}, noisy, denoised, out);
    out << std::fixed << std::setprecision(1)
        << "denoise-general took a melody in hiss from a signal-to-noise ratio of "
        << SignalToNoiseDb(melody, noisy.Samples()) << " dB to "
        << SignalToNoiseDb(melody, denoised.Samples()) << " dB.\n";
}

}  // namespace sonavex::host
