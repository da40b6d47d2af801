#pragma once

/// Compiles a hot function for AVX2 as well, chosen when the module loads. Contraction is off for
/// the whole build, so both versions give the same numbers. For free functions in .cpp files.
#if defined(__clang__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SONAVEX_HOT_LOOP  // the dispatcher would run before a sanitizer's runtime is ready
#else
#define SONAVEX_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#endif

/// Promises that no iteration of the following loop reads what another writes.
#ifdef __clang__
#define SONAVEX_INDEPENDENT_ITERATIONS
#else
#define SONAVEX_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif
