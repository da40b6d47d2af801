#pragma once

// In-place split-radix transforms of n floats, n a power of two. They allocate nothing: the caller
// owns the work areas `ip` (2 + sqrt(n / 2) integers) and `w` (n / 2 floats; n / 4 for cdft), and
// sets ip[0] = 0 once to have the tables built. Tables built for one n serve every smaller one.
// Above 32768 floats a call shares its work among two threads, above 524288 among four.

namespace sonavex {

/// Real transform, n >= 2. The spectrum is packed as a[0] = R[0], a[1] = R[n/2], and
/// a[2k] = R[k] = sum of x[j] cos(2 pi jk / n), a[2k + 1] = I[k] = sum of x[j] sin(2 pi jk / n):
/// note the sign of I. `isgn` >= 0 is forward; backward returns the signal times n / 2.
/// With a non-zero `variant`, a forward transform of n >= 64 takes the last quarter as zeros.
void rdft(int n, int isgn, float* a, int* ip, float* w, int variant = 0);

/// Complex transform of n / 2 (real, imaginary) pairs, n >= 4, unscaled. The exponent's sign is
/// that of `isgn`, 0 counting as positive.
void cdft(int n, int isgn, float* a, int* ip, float* w);

}  // namespace sonavex
