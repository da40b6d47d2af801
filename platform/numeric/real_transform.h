#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/numeric/aligned_vector.h"

namespace sonavex::numeric {

/// Makes transform planning safe across the whole process. Constructing a transform does it too;
/// the manager calls it early for the sake of dependencies that plan on their own.
void InitialiseTransforms();

enum class InverseScaling { kNone, kDivideByLength };

/// Real DFT of any length N, in float or double. The forward transform is never scaled.
///
/// CCS layout: bin k is the pair at [2k, 2k + 1], k = 0..N/2.
/// Pack layout (N values): Re X[0], then the pairs of bins 1.., and for even N last Re X[N/2].
///
/// Inputs are never changed, and may be the same memory as outputs. One object serves one thread;
/// its copies share the plan and may run at the same time.
template <typename T>
class RealTransform {
public:
    /// Throws std::runtime_error for a length that cannot be planned, such as 0.
    explicit RealTransform(std::size_t length,
                           InverseScaling scaling = InverseScaling::kDivideByLength);

    std::size_t Length() const { return m_samples.size(); }
    std::size_t Bins() const { return Length() / 2 + 1; }

    void Forward(std::span<const T> samples, std::span<T> ccs);
    /// Ignores the imaginary parts of bin 0 and, for even N, of bin N/2.
    void Inverse(std::span<const T> ccs, std::span<T> samples);

    void ForwardPacked(std::span<const T> samples, std::span<T> pack);
    void InversePacked(std::span<const T> pack, std::span<T> samples);

private:
    class Plans;

    std::shared_ptr<const Plans> m_plans;
    T m_inverseScale;
    AlignedVector<T> m_samples;
    AlignedVector<T> m_spectrum;
    AlignedVector<T> m_work;  // for the transforms that need room of their own
};

}  // namespace sonavex::numeric
