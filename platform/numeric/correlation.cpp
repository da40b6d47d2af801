/*
 * Sums the products of a pattern and a signal at a run of lags, directly or through FFTs. The
 * class picks its route once, at construction, from a cost estimate; its Correlate then either
 * calls the free function or multiplies the signal's spectrum by the conjugate of the pattern's
 * and transforms back. The FFT route reuses the member buffers, so one object cannot serve two
 * calls at once.
 */
#include "platform/numeric/correlation.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/numeric/simd.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::numeric {
namespace {

using Lanes = float __attribute__((vector_size(32)));
constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(float);

/// Computes kVectors * kLanes neighbouring lags, whose sums stay in registers.
template <std::size_t kVectors>
[[gnu::always_inline]] inline void CorrelateGroup(std::span<const float> pattern,
                                                  const float* signal, float* out) {
    Lanes sums[kVectors] = {};
    for (const float weight : pattern) {
        for (std::size_t v = 0; v < kVectors; ++v) {
            Lanes samples;
            std::memcpy(&samples, signal + v * kLanes, sizeof(samples));
            sums[v] += weight * samples;
        }
        // One step along the signal per weight, so lane j of vector v gathers weight n times
        // sample n + 8v + j.
        ++signal;
    }
    for (std::size_t v = 0; v < kVectors; ++v) {
        const Lanes sum = sums[v];
        std::memcpy(out + v * kLanes, &sum, sizeof(sum));
    }
}

}  // namespace

SONAVEX_HOT_LOOP void Correlate(std::span<const float> pattern, std::span<const float> signal,
                                std::span<float> out) {
    const std::size_t lags = out.size();
    // The overlapping last group below needs at least eight lags to step back into.
    if (lags < kLanes) {
        for (std::size_t k = 0; k < lags; ++k) {
            float sum = 0.0f;
            for (std::size_t n = 0; n < pattern.size(); ++n) sum += pattern[n] * signal[n + k];
            out[k] = sum;
        }
        return;
    }
    std::size_t k = 0;
    for (; k + 6 * kLanes <= lags; k += 6 * kLanes) CorrelateGroup<6>(pattern, &signal[k], &out[k]);
    for (; k < lags; k += kLanes) {
        // With 50 lags, 48 come from the wide group; k is then 48 and first is 42, so lags 42 to
        // 47 are computed again with the same result.
        const std::size_t first = std::min(k, lags - kLanes);  // the last group overlaps
        CorrelateGroup<1>(pattern, &signal[first], &out[first]);
    }
}

void Autocorrelate(std::span<const float> x, std::span<float> out) {
    // Dot takes its length from its first argument, so the shortened tail must come first.
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = k < x.size() ? Dot(x.subspan(k), x) : 0.0f;
}

bool IsTransformFaster(std::size_t transformLength, std::size_t directProducts) {
    // A transform costs about as much as 3 N log2 N vectorised multiply-adds.
    return 9 * transformLength * std::bit_width(transformLength) < directProducts;
}

CrossCorrelator::CrossCorrelator(std::size_t patternLength, std::size_t lags)
    : m_patternLength(patternLength), m_lags(lags) {
    // One period covers every sample the lags reach, so no product wraps round into a result.
    const std::size_t length = std::bit_ceil(patternLength + lags - 1);
    // Leaving the transform empty is what later selects the direct route.
    if (!IsTransformFaster(length, patternLength * lags)) return;
    m_transform.emplace(length);
    m_frame.resize(length);
    m_patternSpectrum.resize(length + 2);
    m_signalSpectrum.resize(length + 2);
}

void CrossCorrelator::Correlate(std::span<const float> pattern, std::span<const float> signal,
                                std::span<float> out) {
    pattern = pattern.first(m_patternLength);
    signal = signal.first(m_patternLength + m_lags - 1);
    if (!m_transform) return numeric::Correlate(pattern, signal, out.first(m_lags));

    TransformPadded(pattern, m_patternSpectrum);
    TransformPadded(signal, m_signalSpectrum);
    // Negating the imaginary parts conjugates the spectrum, which turns convolution into
    // correlation.
    for (std::size_t i = 1; i < m_patternSpectrum.size(); i += 2) m_patternSpectrum[i] *= -1.0f;
    MultiplyBins(m_patternSpectrum, m_signalSpectrum);
    m_transform->Inverse(m_signalSpectrum, m_frame);
    std::copy_n(m_frame.begin(), m_lags, out.begin());
}

void CrossCorrelator::TransformPadded(std::span<const float> samples, std::span<float> spectrum) {
    // The frame still holds the previous transform's data, so everything behind the samples must
    // be cleared.
    std::fill(std::ranges::copy(samples, m_frame.begin()).out, m_frame.end(), 0.0f);
    m_transform->Forward(m_frame, spectrum);
}

}  // namespace sonavex::numeric
