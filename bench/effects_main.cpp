// Reports each effect's speed in multiples of real time, counting only the time inside the effect.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/effect_case.h"

namespace sonavex::bench {
namespace {

void Measure(benchmark::State& state, const EffectCase& effectCase) {
    PreparedCase prepared(effectCase, effectCase.seconds);
    double best = 1e9;  // the least disturbed run says most on a busy machine
    for ([[maybe_unused]] auto iteration : state) {
        const double seconds = prepared.Run();
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    state.counters["x_realtime"] = effectCase.seconds / best;
    state.counters["target"] = effectCase.target;
}

}  // namespace
}  // namespace sonavex::bench

int main(int argc, char** argv) {
    using namespace sonavex::bench;
    for (const EffectCase& effectCase : EffectCases::All()) {
        benchmark::RegisterBenchmark(effectCase.Name().c_str(), Measure, effectCase)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
