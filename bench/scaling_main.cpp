// Runs one case on one minute and on ten, and prints a table row that shows whether its time is
// linear, its memory flat and its steady state free of allocation. Without arguments it lists the
// cases.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/effect_case.h"

namespace {

std::atomic<long> g_allocations;
std::atomic<long> g_liveBytes;
std::atomic<long> g_peakBytes;

void* Counted(void* memory) {
    if (!memory) throw std::bad_alloc();
    ++g_allocations;
    const long live = g_liveBytes += static_cast<long>(malloc_usable_size(memory));
    if (live > g_peakBytes) g_peakBytes = live;
    return memory;
}

[[gnu::noinline]] void Free(void* memory) {
    g_liveBytes -= static_cast<long>(malloc_usable_size(memory));
    std::free(memory);
}

}  // namespace

// The module allocates through these too.
void* operator new(std::size_t bytes) {
    return Counted(std::malloc(bytes));
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return Counted(memalign(static_cast<std::size_t>(alignment), bytes));
}
void operator delete(void* memory) noexcept {
    Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    Free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    Free(memory);
}

namespace sonavex::bench {
namespace {

struct Usage {
    double seconds;
    double peakMegabytes;
    long allocations;
};

Usage Measure(PreparedCase& prepared, std::size_t repeats) {
    const long baseline = g_peakBytes = g_liveBytes.load();
    g_allocations = 0;
    const double seconds = prepared.Run(repeats);
    return {seconds, static_cast<double>(g_peakBytes - baseline) / 1e6, g_allocations};
}

void PrintRow(const EffectCase& effectCase) {
    PreparedCase prepared(effectCase, 60.0);
    test::TheLibrary();
    const Usage one = Measure(prepared, 1);
    const Usage ten = Measure(prepared, 10);
    std::printf("| %s | %.1f | %.1f | %.1f | %ld |\n", effectCase.Name().c_str(),
                ten.seconds / one.seconds, one.peakMegabytes, ten.peakMegabytes,
                std::max(ten.allocations - one.allocations, 0L));
}

}  // namespace
}  // namespace sonavex::bench

int main(int argc, char** argv) {
    for (const auto& effectCase : sonavex::bench::EffectCases::All()) {
        if (argc < 2) std::puts(effectCase.Name().c_str());
        if (argc >= 2 && effectCase.Name() == argv[1]) sonavex::bench::PrintRow(effectCase);
    }
}
