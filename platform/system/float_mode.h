#pragma once

#include <xmmintrin.h>

namespace sonavex {

/// Gives the calling thread the floating-point mode that all processing assumes (subnormals are
/// zero, round to nearest, no traps) and restores the previous mode at the end of the scope.
class ScopedFlushToZero {
public:
    ScopedFlushToZero() : m_previous(_mm_getcsr()) { _mm_setcsr(kProcessingMode); }
    ~ScopedFlushToZero() { _mm_setcsr(m_previous); }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kProcessingMode =
        _MM_FLUSH_ZERO_ON | _MM_MASK_MASK | kDenormalsAreZero;

    unsigned m_previous;
};

}  // namespace sonavex
