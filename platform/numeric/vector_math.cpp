/*
 * Applies arithmetic and elementary functions to whole arrays, and converts or scales spectra
 * stored as (re, im) pairs. Most element-wise functions hand a small rule to Generate, while the
 * reductions keep several partial sums and fold them at the end. The shared templates are forced
 * inline so that their loops are compiled for the instruction set of each clone of the calling
 * function. Sizes are not checked: one span sets the count, usually the output, and the others
 * must be long enough for it.
 */
#include "platform/numeric/vector_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/numeric/simd.h"

// The C library has vector versions of these, but announces them only under -ffast-math.
#ifndef __clang__
extern "C" {
// The attribute promises vector variants for unconditional calls only, so a call placed under a
// condition inside a loop would not be covered by it.
#define SONAVEX_HAS_VECTOR_VERSION __attribute__((simd("notinbranch")))
SONAVEX_HAS_VECTOR_VERSION float logf(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float log10f(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float expf(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float exp10f(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float powf(float, float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float sinf(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float cosf(float) noexcept;
SONAVEX_HAS_VECTOR_VERSION float atan2f(float, float) noexcept;
}
#endif

namespace sonavex::numeric {
namespace {

/// out[i] = valueAt(i), for a rule that reads no other element of `out`.
template <typename T, typename Rule>
[[gnu::always_inline]] inline void Generate(std::span<T> out, Rule valueAt) {
    T* const values = out.data();
    const std::size_t count = out.size();
    // Output and input may be the same array when the rule reads only element i, but an output
    // shifted against its input would break this promise.
    SONAVEX_INDEPENDENT_ITERATIONS
    for (std::size_t i = 0; i < count; ++i) values[i] = valueAt(i);
}

/// Sums in four vectors of independent lanes, which hides the latency of the additions.
template <typename T>
[[gnu::always_inline]] inline T DotInLanes(const T* a, const T* b, std::size_t count) {
    typedef T Lanes __attribute__((vector_size(32)));  // NOLINT(modernize-use-using)
    // Eight lanes for float, four for double.
    constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(T);
    const auto accumulate = [a, b](Lanes& sum, std::size_t at) {
        Lanes x;
        Lanes y;
        // Copying through memcpy lets the arrays start at any address, where a vector pointer
        // would demand 32-byte alignment.
        std::memcpy(&x, a + at, sizeof(Lanes));
        std::memcpy(&y, b + at, sizeof(Lanes));
        sum += x * y;
    };

    Lanes sums[4] = {};
    std::size_t i = 0;
    // For 45 floats, one pass here takes 32, the next loop takes 8 and the last 5 are added one by
    // one.
    for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        for (std::size_t k = 0; k < 4; ++k) accumulate(sums[k], i + k * kLanes);
    }
    // The four sums are folded first, so that leftover whole vectors need only one accumulator.
    Lanes lanes = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; i + kLanes <= count; i += kLanes) accumulate(lanes, i);

    // The grouping of these additions is part of the result: another order would round
    // differently.
    T total = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    if constexpr (kLanes == 8) total += (lanes[4] + lanes[6]) + (lanes[5] + lanes[7]);
    for (; i < count; ++i) total += a[i] * b[i];
    return total;
}

float PowerOf(std::span<const float> bins, std::size_t k) {
    return bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];
}

}  // namespace

SONAVEX_HOT_LOOP void Add(std::span<const float> a, std::span<const float> b,
                          std::span<float> out) {
    // The output sets the count, so both inputs must hold at least that many elements.
    Generate(out, [=](std::size_t i) { return a[i] + b[i]; });
}

SONAVEX_HOT_LOOP void Subtract(std::span<const float> a, std::span<const float> b,
                               std::span<float> out) {
    Generate(out, [=](std::size_t i) { return a[i] - b[i]; });
}

SONAVEX_HOT_LOOP void Multiply(std::span<const float> a, std::span<const float> b,
                               std::span<float> out) {
    Generate(out, [=](std::size_t i) { return a[i] * b[i]; });
}

SONAVEX_HOT_LOOP void Multiply(std::span<const double> a, std::span<const double> b,
                               std::span<double> out) {
    Generate(out, [=](std::size_t i) { return a[i] * b[i]; });
}

SONAVEX_HOT_LOOP void Divide(std::span<const float> a, std::span<const float> b,
                             std::span<float> out) {
    // A zero divisor is not caught: it gives an infinity, or NaN for zero over zero.
    Generate(out, [=](std::size_t i) { return a[i] / b[i]; });
}

SONAVEX_HOT_LOOP void Scale(std::span<const float> in, float factor, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return in[i] * factor; });
}

SONAVEX_HOT_LOOP void AddScaled(std::span<const float> in, float factor, std::span<float> sum) {
    // Reading the sum keeps to Generate's rule, because each iteration reads only the element it
    // writes itself.
    Generate(sum, [=](std::size_t i) { return sum[i] + in[i] * factor; });
}

SONAVEX_HOT_LOOP void AddProduct(std::span<const float> a, std::span<const float> b,
                                 std::span<float> sum) {
    Generate(sum, [=](std::size_t i) { return sum[i] + a[i] * b[i]; });
}

SONAVEX_HOT_LOOP void Clamp(std::span<const float> in, float low, float high,
                            std::span<float> out) {
    // A NaN passes through, since both comparisons with it are false and each then returns its
    // first argument. If low exceeds high, the result is high.
    Generate(out, [=](std::size_t i) { return std::min(std::max(in[i], low), high); });
}

SONAVEX_HOT_LOOP float Dot(std::span<const float> a, std::span<const float> b) {
    // The first span sets the count; the second may be longer but not shorter.
    return DotInLanes(a.data(), b.data(), a.size());
}

SONAVEX_HOT_LOOP double Dot(std::span<const double> a, std::span<const double> b) {
    return DotInLanes(a.data(), b.data(), a.size());
}

SONAVEX_HOT_LOOP double Sum(std::span<const float> values) {
    // Adding in double keeps small values from being lost against a large running total. Twenty
    // values take two passes through the eight lanes, and the last four join the total afterwards.
    std::array<double, 8> lanes{};
    std::size_t i = 0;
    for (; i + lanes.size() <= values.size(); i += lanes.size()) {
        for (std::size_t k = 0; k < lanes.size(); ++k) lanes[k] += values[i + k];
    }
    double total = 0.0;
    for (const double lane : lanes) total += lane;
    for (; i < values.size(); ++i) total += values[i];
    return total;
}

SONAVEX_HOT_LOOP void Log(std::span<const float> in, std::span<float> out) {
    // No floor is applied, so zero gives minus infinity and a negative value gives NaN.
    Generate(out, [=](std::size_t i) { return logf(in[i]); });
}

SONAVEX_HOT_LOOP void Log10(std::span<const float> in, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return log10f(in[i]); });
}

SONAVEX_HOT_LOOP void Exp(std::span<const float> in, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return expf(in[i]); });
}

SONAVEX_HOT_LOOP void Exp10(std::span<const float> in, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return exp10f(in[i]); });
}

SONAVEX_HOT_LOOP void Pow(std::span<const float> in, float exponent, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return powf(in[i], exponent); });
}

SONAVEX_HOT_LOOP void Sin(std::span<const float> in, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return sinf(in[i]); });
}

SONAVEX_HOT_LOOP void Cos(std::span<const float> in, std::span<float> out) {
    Generate(out, [=](std::size_t i) { return cosf(in[i]); });
}

SONAVEX_HOT_LOOP void Magnitude(std::span<const float> bins, std::span<float> magnitudes) {
    // Iteration k reads elements 2k and 2k + 1 but writes element k, so the output may not share
    // memory with the bins. The squares overflow to infinity once a part exceeds about 1.8e19,
    // even though the magnitude itself would fit in a float.
    Generate(magnitudes, [=](std::size_t k) { return std::sqrt(PowerOf(bins, k)); });
}

SONAVEX_HOT_LOOP void Power(std::span<const float> bins, std::span<float> powers) {
    Generate(powers, [=](std::size_t k) { return PowerOf(bins, k); });
}

SONAVEX_HOT_LOOP void Phase(std::span<const float> bins, std::span<float> phases) {
    // Adding zero turns -0 into +0, for which atan2 would answer pi.
    Generate(phases, [=](std::size_t k) { return atan2f(bins[2 * k + 1], bins[2 * k] + 0.0f); });
}

void CartesianToPolar(std::span<const float> bins, std::span<float> magnitudes,
                      std::span<float> phases) {
    // The bins are read again for the phases, so the magnitudes must not be written over them.
    Magnitude(bins, magnitudes);
    Phase(bins, phases);
}

SONAVEX_HOT_LOOP void PolarToCartesian(std::span<const float> magnitudes,
                                       std::span<const float> phases, std::span<float> bins) {
    // In one loop the compiler would fuse the two into a sincos call, which it cannot vectorise.
    constexpr std::size_t kChunk = 256;
    float cosines[kChunk];
    float sines[kChunk];
    for (std::size_t first = 0; first < magnitudes.size(); first += kChunk) {
        // For 513 bins the chunks are 256, 256 and 1.
        const std::size_t count = std::min(kChunk, magnitudes.size() - first);
        // The remaining phases may run past the chunk; the output's size limits how many are used.
        Cos(phases.subspan(first), {cosines, count});
        Sin(phases.subspan(first), {sines, count});
        for (std::size_t k = 0; k < count; ++k) {
            const float magnitude = magnitudes[first + k];
            // Writing runs ahead of reading, so bins may not share memory with the magnitudes: bin
            // 0 already fills elements 0 and 1.
            bins[2 * (first + k)] = magnitude * cosines[k];
            bins[2 * (first + k) + 1] = magnitude * sines[k];
        }
    }
}

SONAVEX_HOT_LOOP void ScaleBins(std::span<const float> gains, std::span<float> bins) {
    // The gains set the count; bins beyond them keep their values.
    for (std::size_t k = 0; k < gains.size(); ++k) {
        const float gain = gains[k];
        bins[2 * k] *= gain;
        bins[2 * k + 1] *= gain;
    }
}

SONAVEX_HOT_LOOP void ImposeMagnitudes(std::span<const float> magnitudes, std::span<float> bins) {
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        const float norm = std::sqrt(PowerOf(bins, k));
        // This avoids dividing by zero without a branch. A zero bin given magnitude 3 has scale 3
        // / 1 and becomes 3 + 0i, while 3 + 4i given magnitude 10 has norm 5 and scale 2 and
        // becomes 6 + 8i.
        const float zero = norm == 0.0f ? 1.0f : 0.0f;  // stands in as 1 + 0i
        const float scale = magnitudes[k] / (norm + zero);
        bins[2 * k] = (bins[2 * k] + zero) * scale;
        bins[2 * k + 1] *= scale;
    }
}

SONAVEX_HOT_LOOP void MultiplyBins(std::span<const float> factors, std::span<float> bins) {
    for (std::size_t k = 0; k < bins.size() / 2; ++k) {
        // Both parts need the old pair, so they are computed before either is stored.
        const float re = bins[2 * k] * factors[2 * k] - bins[2 * k + 1] * factors[2 * k + 1];
        const float im = bins[2 * k] * factors[2 * k + 1] + bins[2 * k + 1] * factors[2 * k];
        bins[2 * k] = re;
        bins[2 * k + 1] = im;
    }
}

}  // namespace sonavex::numeric
