/*
 * Times real Fourier transforms, bare and behind wrappers, and a stereo resampler. Each function
 * builds its plan, tables and buffers before the state loop, so that set-up stays out of the
 * measurement and iterations share the same memory. Sizes and rates that vary come from the
 * registrations at the end, which place comparable transforms next to each other.
 */
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>

#include "dsp/convert/polyphase_resampler.h"
#include "dsp/fft/real_fft.h"
#include "dsp/fft/split_radix.h"
#include "dsp/fft/transform.h"
#include "tests/support/signals.h"

namespace sonavex::bench {
namespace {

using numeric::AlignedVector;

// The transforms run on zeros, which take as long as sound and cannot overflow.

template <bool kForward>
void BareFftw(benchmark::State& state) {
    const auto n = static_cast<int>(state.range());
    // A real transform of n samples has n / 2 + 1 complex bins, hence n + 2 floats: 1026 floats
    // hold the 513 bins of n = 1024.
    AlignedVector<float> samples(n), spectrum(n + 2);
    auto* bins = reinterpret_cast<fftwf_complex*>(spectrum.data());
    fftwf_plan plan = kForward ? fftwf_plan_dft_r2c_1d(n, samples.data(), bins, FFTW_ESTIMATE)
                               : fftwf_plan_dft_c2r_1d(n, bins, samples.data(), FFTW_ESTIMATE);
    for ([[maybe_unused]] auto iteration : state) fftwf_execute(plan);
    fftwf_destroy_plan(plan);
}

void BareFftwDoubleInverse(benchmark::State& state) {
    const auto n = static_cast<int>(state.range());
    AlignedVector<double> samples(n), spectrum(n + 2);
    fftw_plan plan = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(spectrum.data()),
                                          samples.data(), FFTW_ESTIMATE);
    for ([[maybe_unused]] auto iteration : state) fftw_execute(plan);
    fftw_destroy_plan(plan);
}

template <typename Wrapper, bool kForward>
void Wrapped(benchmark::State& state) {
    // Built once per run, outside the timing. The one frame is both input and output of every
    // iteration.
    Wrapper transform(state.range());
    AlignedVector<float> frame(state.range());
    for ([[maybe_unused]] auto iteration : state)
        kForward ? transform.Forward(frame) : transform.Inverse(frame);
}

void SplitRadix(benchmark::State& state) {
    const auto n = static_cast<int>(state.range());
    // The work arrays outlive the loop, so what one call leaves in them is there for the next.
    std::vector<float> a(n), w(n);
    std::vector<int> ip(n);
    for ([[maybe_unused]] auto iteration : state) rdft(n, 1, a.data(), ip.data(), w.data());
}

void FixedRealFft4096(benchmark::State& state) {
    // The size is a template argument, 2^12 = 4096, so the benchmark is registered without an Arg
    // and both buffers must keep that length.
    realfft::FixedRealFft<12> fft;
    std::vector<float> x(4096), f(4096);
    for ([[maybe_unused]] auto iteration : state) fft.do_fft(f, x);
}

void RealFftDoubleInverse(benchmark::State& state) {
    realfft::RealFft<double> fft(state.range());
    std::vector<double> x(state.range()), f(state.range());
    for ([[maybe_unused]] auto iteration : state) fft.do_ifft(f, x);
}

void PolyphaseStereo(benchmark::State& state) {
    const auto from = static_cast<uint32_t>(state.range(0));
    // A tenth of a second of interleaved stereo: 44100 / 10 * 2 = 8820 samples, which are 4410
    // frames.
    const test::Signal block = test::WhiteNoise(0.1, from / 10 * 2);
    CPolyphaseResampler resampler;
    resampler.InitFloat(2, from, static_cast<uint32_t>(state.range(1)));
    SampleQueue out;
    for ([[maybe_unused]] auto iteration : state) {
        // Without this the queue would grow with each iteration. The resampler itself is not
        // reset, so the blocks run on as one stream.
        out.Clear();
        resampler.Process(block, out);
    }
    // Each iteration handles 0.1 s of sound. The counter multiplies that by the iterations and
    // divides by the elapsed time, so 1000 iterations in one second show as 100.
    state.counters["x_realtime"] =
        benchmark::Counter(0.1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BareFftw<true>)->Arg(1024)->Arg(4096);
BENCHMARK(Wrapped<Dft, true>)->Arg(1024)->Arg(4096);
BENCHMARK(SplitRadix)->Arg(1024)->Arg(4096);
BENCHMARK(FixedRealFft4096);
BENCHMARK(BareFftw<false>)->Arg(1024)->Arg(4096);
BENCHMARK(Wrapped<Fft, false>)->Arg(1024)->Arg(4096);
BENCHMARK(BareFftwDoubleInverse)->Arg(1024)->Arg(4096);
BENCHMARK(RealFftDoubleInverse)->Arg(1024)->Arg(4096);
BENCHMARK(PolyphaseStereo)->Args({44100, 48000})->Args({48000, 44100})->Args({44100, 32000});

}  // namespace
}  // namespace sonavex::bench
