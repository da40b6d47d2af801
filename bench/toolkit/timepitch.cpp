// The effects that wrap a library, beside that library on its own with the same settings.

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include "tests/support/hosting.h"

namespace sonavex::bench {
namespace {

// The length of the test music, and the numerator of the realtime figures in Compare, so both uses
// must change together.
constexpr double kSeconds = 10.0;
constexpr double kSpeed = 0.8;

void RunBareRubberBand(const test::Sound& sound) {
    using Stretcher = RubberBand::RubberBandStretcher;
    // Built anew on each call, so its construction counts towards the bare time. Rubber Band takes
    // a ratio of durations, the inverse of speed: 1 / 0.8 = 1.25, which turns 10 s into 12.5 s.
    Stretcher stretcher(sound.rate, 2,
                        Stretcher::OptionProcessRealTime | Stretcher::OptionStretchPrecise |
                            Stretcher::OptionThreadingAlways | Stretcher::OptionChannelsTogether,
                        1.0 / kSpeed);
    std::vector<float> left(sound.rate), right(sound.rate);
    float* const out[] = {left.data(), right.data()};
    for (std::size_t done = 0; done < sound.Frames();) {
        // The stretcher says how much it wants next; the minimum keeps the last block within the
        // sound.
        const std::size_t frames = std::min(stretcher.getSamplesRequired(), sound.Frames() - done);
        const float* const in[] = {&sound[0][done], &sound[1][done]};
        stretcher.process(in, frames, false);
        // Takes whatever is ready after each block and overwrites the block before it, as only the
        // time matters. The two buffers have room for one second of frames.
        stretcher.retrieve(out, stretcher.available());
        done += frames;
    }
}

void RunBareSoundTouch(const host::Clip& clip) {
    constexpr std::size_t kBlockFrames = 6720;
    soundtouch::SoundTouch processor;
    processor.setSampleRate(test::kRate);
    processor.setChannels(2);
    processor.setTempo(kSpeed);
    processor.setPitchSemiTones(3);
    // Room for three blocks of stereo. At a tempo of 0.8 a block of 6720 frames becomes about
    // 8400, well under the 20160 that fit.
    std::vector<float> out(2 * 3 * kBlockFrames);
    for (std::size_t done = 0; done < clip.Frames(); done += kBlockFrames) {
        processor.putSamples(&clip.Samples()[2 * done],
                             std::min(kBlockFrames, clip.Frames() - done));
        processor.receiveSamples(out.data(), 3 * kBlockFrames);
    }
}

/// Runs the two in turn, so that a busy machine slows them alike, and compares their best times.
void Compare(benchmark::State& state, const char* effect, const host::Request& request,
             host::Clip& input, const std::function<void()>& runBare) {
    using Clock = std::chrono::steady_clock;
    // Higher than any real run, so the first iteration replaces both.
    double effectSeconds = 1e9;
    double bareSeconds = 1e9;
    for ([[maybe_unused]] auto iteration : state) {
        host::DiscardingSink output;
        std::ostringstream report;
        const host::Outcome outcome =
            host::Run(test::TheLibrary(), host::FindEffect(effect), request, input, output, report);
        // The effect is charged the busy time its host reports, while the bare run is timed from
        // outside as a whole. The benchmark's own time per iteration covers both runs, so the
        // counters below are the figures to compare.
        effectSeconds = std::min(effectSeconds, outcome.busySeconds);

        const Clock::time_point start = Clock::now();
        runBare();
        bareSeconds =
            std::min(bareSeconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["x_realtime"] = kSeconds / effectSeconds;
    state.counters["bare_x_realtime"] = kSeconds / bareSeconds;
    // With a best effect time of 0.05 s and a bare one of 0.04 s, the counters read 200, 250 and
    // 0.8. A share of 1 means that the wrapping costs nothing.
    state.counters["share_of_bare"] = bareSeconds / effectSeconds;
}

void TimeStretchBesideRubberBand(benchmark::State& state) {
    // Kept beside the clip because the bare stretcher reads separate channels, while the host
    // takes the clip.
    const test::Sound sound = test::Music(test::Seconds(kSeconds));
    host::Clip clip = test::ToClip(sound);
    Compare(state, "time-stretch-v2", {.settings = {"speed=" + std::to_string(kSpeed)}}, clip,
            [&] { RunBareRubberBand(sound); });
}

void TailorBesideSoundTouch(benchmark::State& state) {
    host::Clip clip = test::ToClip(test::Music(test::Seconds(kSeconds)));
    // These settings must match those in RunBareSoundTouch, or the two would do different work.
    Compare(state, "tailor", {.settings = {"tempo=" + std::to_string(kSpeed), "pitch=3"}}, clip,
            [&] { RunBareSoundTouch(clip); });
}

// A fixed count makes the result the best of 5 runs here and of 20 below, instead of leaving the
// number to the library.
BENCHMARK(TimeStretchBesideRubberBand)->Iterations(5);
BENCHMARK(TailorBesideSoundTouch)->Iterations(20);

}  // namespace
}  // namespace sonavex::bench
