#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/numeric/real_transform.h"

namespace sonavex::numeric {

/// out[k] = sum of pattern[n] * signal[n + k], directly. The signal must hold
/// pattern.size() + out.size() - 1 samples. Each sum is formed from n = 0 upwards, so a result
/// does not depend on where in the output it falls. `out` may not overlap the inputs.
void Correlate(std::span<const float> pattern, std::span<const float> signal, std::span<float> out);

/// out[k] = sum of x[n] * x[n + k] over the samples that exist, not normalised.
void Autocorrelate(std::span<const float> x, std::span<float> out);

/// Correlate for fixed sizes, by FFT when that is faster.
class CrossCorrelator {
public:
    CrossCorrelator(std::size_t patternLength, std::size_t lags);

    void Correlate(std::span<const float> pattern, std::span<const float> signal,
                   std::span<float> out);

private:
    void TransformPadded(std::span<const float> samples, std::span<float> spectrum);

    std::size_t m_patternLength;
    std::size_t m_lags;
    std::optional<RealTransform<float>> m_transform;
    AlignedVector<float> m_frame;
    AlignedVector<float> m_patternSpectrum;
    AlignedVector<float> m_signalSpectrum;
};

/// Whether three transforms of `transformLength` cost less than `directProducts` multiply-adds.
bool IsTransformFaster(std::size_t transformLength, std::size_t directProducts);

}  // namespace sonavex::numeric
