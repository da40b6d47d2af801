// The second beat detector through the module, against drum tracks of known hit times.

#include "sonavex/params/beat_detection_v2.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using namespace params::beat_detection_v2;
using Times = std::vector<int64_t>;

constexpr double kPi = 3.14159265358979323846;

/// A kick: a sine gliding from 120 Hz down to 50 Hz, fading within a quarter second.
void AddKick(Signal& signal, std::size_t at, uint32_t rate, double amplitude) {
    double phase = 0.0;
    for (std::size_t i = 0; i < Seconds(0.25, rate) && at + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * kPi * (50.0 + 70.0 * std::exp(-t / 0.03)) / rate;
        signal[at + i] += static_cast<float>(amplitude * std::sin(phase) * std::exp(-t / 0.08));
    }
}

/// A snare: a burst of white noise with a short body at 190 Hz.
void AddSnare(Signal& signal, std::size_t at, uint32_t rate, double amplitude,
              std::mt19937& random) {
    std::normal_distribution<double> noise;
    for (std::size_t i = 0; i < Seconds(0.2, rate) && at + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double body = 0.3 * std::sin(2 * kPi * 190.0 * t) * std::exp(-t / 0.03);
        signal[at + i] +=
            static_cast<float>(amplitude * (0.6 * noise(random) + body) * std::exp(-t / 0.05));
    }
}

struct DrumTrack {
    Sound sound;
    Times hitsMs;
};

/// Kicks and snares in turn with a little swing, and a few of each alone, over a soft chord and
/// a noise floor. Levels and spacing vary from hit to hit.
DrumTrack MakeDrumTrack(uint32_t rate, double seconds, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.03, 0.03);
    std::uniform_real_distribution<double> level(0.8, 1.0);
    Signal mono(Seconds(seconds, rate));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        mono[i] =
            static_cast<float>(0.02 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t) +
                                       std::sin(2 * kPi * 329.6 * t)));
    }
    std::normal_distribution<double> floor(0.0, 0.003);
    for (float& sample : mono) sample += static_cast<float>(floor(random));

    DrumTrack track;
    const double beat = 0.48;
    for (int i = 0; 0.4 + i * beat < seconds - 0.5; ++i) {
        const double atSeconds = 0.4 + i * beat + jitter(random);
        const std::size_t at = Seconds(atSeconds, rate);
        const bool kick = i % 2 == 0 ? (i % 16 != 10) : (i % 16 == 7);
        if (kick) {
            AddKick(mono, at, rate, 0.9 * level(random));
        } else {
            AddSnare(mono, at, rate, 0.5 * level(random), random);
        }
        track.hitsMs.push_back(static_cast<int64_t>(std::llround(atSeconds * 1000)));
    }
    track.sound = Stereo(mono, Scaled(mono, 0.9), rate);
    return track;
}

/// Hits found against hits made, each made hit matched at most once.
struct Score {
    std::size_t matched = 0;
    std::size_t found = 0;
    std::size_t truth = 0;

    void Add(const Times& foundMs, const Times& truthMs, int64_t toleranceMs) {
        std::vector<bool> used(truthMs.size());
        for (const int64_t time : foundMs) {
            for (std::size_t i = 0; i < truthMs.size(); ++i) {
                if (!used[i] && std::llabs(truthMs[i] - time) <= toleranceMs) {
                    used[i] = true;
                    ++matched;
                    break;
                }
            }
        }
        found += foundMs.size();
        truth += truthMs.size();
    }
    /// The harmonic mean of precision and recall.
    double FMeasure() const {
        return matched == 0 ? 0.0 : 2.0 * static_cast<double>(matched) / (found + truth);
    }
};

/// The beat times that the example host prints, after a line with their count.
Times ReportedTimes(const std::string& report) {
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line);
    Times times;
    while (std::getline(lines, line)) times.push_back(std::stoll(line));
    return times;
}

TEST(BeatDetectionV2, FindsKicksAndSnaresWithinFortyMilliseconds) {
    // 32-bit samples are read as float, so the widths are 8, 16 and float.
    for (const auto& [rate, bits] :
         {std::pair{48000u, kFloatSamples}, {44100u, 16u}, {22050u, 8u}, {96000u, kFloatSamples}}) {
        Score score;
        for (const uint32_t seed : {7u, 8u, 9u}) {
            const DrumTrack track = MakeDrumTrack(rate, 30.0, seed);
            const Applied applied = RunRecipe("beats-v2", track.sound, {}, bits);
            score.Add(ReportedTimes(applied.report), track.hitsMs, 40);
        }
        EXPECT_GE(score.FMeasure(), 0.94) << rate << " Hz: " << score.matched << " of "
                                          << score.truth << " hits, " << score.found << " found";
    }
}

}  // namespace
}  // namespace sonavex::test
