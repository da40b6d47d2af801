#include "dsp/fft/split_radix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

#include "dsp/fft/bit_reverse.h"
#include "platform/system/float_mode.h"
#include "platform/system/thread.h"

// Decimation in frequency. A stage on m points leaves a transform of m / 2 points (the even bins)
// in its first half and two of m / 4 points (bins 4k + 1 and 4k + 3) in the other quarters, so the
// bins end up in bit-reversed order.

namespace sonavex {
namespace {

constexpr int kTwoThreadFloats = 32768;
constexpr int kFourThreadFloats = 524288;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4;

/// Two complex numbers. As a twiddle entry: cos x, sin x, cos 3x, -sin 3x.
using Quad = float __attribute__((vector_size(16)));
using Pair = float __attribute__((vector_size(8)));

template <typename Vector>
Vector Load(const float* values) {
    Vector vector;
    std::memcpy(&vector, values, sizeof(vector));
    return vector;
}

template <typename Vector>
void Store(float* values, Vector vector) {
    std::memcpy(values, &vector, sizeof(vector));
}

// ---- Tables ----

/// From ip[m] on, for m = 2, 4, ...: the m bit reversals, each times 8m.
void MakeBitReversalTable(int nw, int* ip) {
    for (int m = 2, bits = 1; m == 2 || 4 * m * m <= nw; m *= 2, ++bits) {
        for (int j = 0; j < m; ++j) ip[m + j] = 8 * m * static_cast<int>(ReverseBits(j, bits));
    }
}

/// Nested tables of nw / 2, nw / 4, ... floats. The one at w[nw - m] has an entry for each
/// x = 2 pi k / m of the first octant, except that k = 0 holds 1, cos(pi / 4) and the half secants
/// of one step.
void makewt(int nw, int* ip, float* w) {
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2) return;
    if (nw > 8) MakeBitReversalTable(nw, ip);
    for (int length = nw / 2; length >= 2; w += length, length /= 2) {
        const float delta = kQuarterPi / static_cast<float>(length);
        const auto angle = [delta](int j) { return delta * static_cast<float>(j); };
        w[0] = 1.0f;
        w[1] = std::cos(kQuarterPi);
        if (length < 4) continue;
        w[2] = length == 4 ? std::cos(angle(2)) : 0.5f / std::cos(angle(2));
        w[3] = length == 4 ? std::sin(angle(2)) : 0.5f / std::cos(angle(6));
        for (int j = 4; j < length; j += 4) {
            Store(w + j, Quad{std::cos(angle(j)), std::sin(angle(j)), std::cos(angle(3 * j)),
                              -std::sin(angle(3 * j))});
        }
    }
}

/// Half cosines over a quarter period, for separating the real spectrum.
void makect(int nc, int* ip, float* c) {
    ip[1] = nc;
    if (nc <= 1) return;
    const int half = nc / 2;
    const float delta = kQuarterPi / static_cast<float>(half);
    c[0] = std::cos(kQuarterPi);
    c[half] = 0.5f * c[0];
    for (int j = 1; j < half; ++j) {
        c[j] = 0.5f * std::cos(delta * static_cast<float>(j));
        c[nc - j] = 0.5f * std::sin(delta * static_cast<float>(j));
    }
}

// ---- Butterflies ----

constexpr float kCos45 = std::numbers::sqrt2_v<float> / 2;
constexpr float kCos22 = 0.92387953251128676f;
constexpr float kSin22 = 0.38268343236508977f;
constexpr Quad kTwiddle0{1.0f, 0.0f, 1.0f, 0.0f};
constexpr Quad kTwiddle22{kCos22, kSin22, kSin22, -kCos22};
constexpr Quad kTwiddle45{kCos45, kCos45, -kCos45, -kCos45};

/// The entry for pi / 2 - x.
Quad Mirror(Quad twiddle) {
    return Quad{twiddle[1], twiddle[0], twiddle[3], twiddle[2]};
}

/// One split-radix butterfly on the points at x[0], x[q], x[2q] and x[3q] (offsets in floats).
template <int kSign, bool kRotates = true>
[[gnu::always_inline]] inline void Butterfly(float* x, std::ptrdiff_t q, Quad twiddle) {
    const Pair x0 = Load<Pair>(x), x1 = Load<Pair>(x + q);
    const Pair x2 = Load<Pair>(x + 2 * q), x3 = Load<Pair>(x + 3 * q);
    const Quad front{x0[0], x0[1], x1[0], x1[1]};
    const Quad back{x2[0], x2[1], x3[0], x3[1]};
    const Quad sum = front + back;
    const Quad d = front - back;

    // (d0 + i d1, d0 - i d1), then times (W^k, W^3k); all conjugated for the negative sign.
    constexpr float s = kSign;
    Quad odd = Quad{d[0], d[1], d[0], d[1]} + Quad{d[3], d[2], d[3], d[2]} * Quad{-s, s, s, -s};
    if constexpr (kRotates) {
        const Quad cosines{twiddle[0], twiddle[0], twiddle[2], twiddle[2]};
        const Quad sines =
            Quad{twiddle[1], twiddle[1], twiddle[3], twiddle[3]} * Quad{-s, s, s, -s};
        odd = odd * cosines + Quad{odd[1], odd[0], odd[3], odd[2]} * sines;
    }
    Store(x, Pair{sum[0], sum[1]});
    Store(x + q, Pair{sum[2], sum[3]});
    Store(x + 2 * q, Pair{odd[0], odd[1]});
    Store(x + 3 * q, Pair{odd[2], odd[3]});
}

/// The same for two neighbouring points, which fills the vectors better.
template <int kSign>
[[gnu::always_inline]] inline void TwoButterflies(float* x, std::ptrdiff_t q, Quad first,
                                                  Quad second) {
    const auto timesI = [](Quad z) {
        return Quad{z[1], z[0], z[3], z[2]} * Quad{-kSign, kSign, -kSign, kSign};
    };
    const auto both = [=](int i) { return Quad{first[i], first[i], second[i], second[i]}; };
    const Quad x0 = Load<Quad>(x), x1 = Load<Quad>(x + q);
    const Quad x2 = Load<Quad>(x + 2 * q), x3 = Load<Quad>(x + 3 * q);
    const Quad u = (x0 - x2) + timesI(x1 - x3);
    const Quad v = (x0 - x2) - timesI(x1 - x3);
    Store(x, x0 + x2);
    Store(x + q, x1 + x3);
    Store(x + 2 * q, u * both(0) + timesI(u) * both(1));
    Store(x + 3 * q, v * both(2) - timesI(v) * both(3));
}

/// A whole transform of up to 16 points, unrolled, with its twiddles as constants.
template <int kSign, int kPoints>
[[gnu::always_inline]] inline void Kernel(float* x) {
    if constexpr (kPoints == 2) {
        const Pair first = Load<Pair>(x), second = Load<Pair>(x + 2);
        Store(x, first + second);
        Store(x + 2, first - second);
    } else if constexpr (kPoints > 2) {
        constexpr int q = kPoints / 2;
        Butterfly<kSign, false>(x, q, kTwiddle0);
        if constexpr (kPoints >= 8) Butterfly<kSign>(x + q / 2, q, kTwiddle45);
        if constexpr (kPoints == 16) {
            Butterfly<kSign>(x + 2, q, kTwiddle22);
            Butterfly<kSign>(x + 6, q, Mirror(kTwiddle22));
        }
        Kernel<kSign, kPoints / 2>(x);
        Kernel<kSign, kPoints / 4>(x + 2 * q);
        Kernel<kSign, kPoints / 4>(x + 3 * q);
    }
}

template <int kSign>
class ComplexTransform {
public:
    ComplexTransform(int nw, const float* w) : m_nw(nw), m_w(w) {}

    /// Leaves the bins in bit-reversed order.
    void Run(float* x, std::ptrdiff_t points) const {
        switch (points) {
            case 2: return Kernel<kSign, 2>(x);
            case 4: return Kernel<kSign, 4>(x);
            case 8: return Kernel<kSign, 8>(x);
            case 16: return Kernel<kSign, 16>(x);
            default:
                Stage(x, points);
                Run(x, points / 2);
                RunOddHalf(x + points, points / 2);
        }
    }

    void cftrec4_th(float* x, std::ptrdiff_t points) const {
        const std::ptrdiff_t parts = 2 * points > kFourThreadFloats ? 4 : 2;
        Stage(x, points);
        if (parts == 4) Stage(x, points / 2);
        const auto runPart = [this, x, size = points / parts](std::ptrdiff_t part) {
            // Part 1 is the odd half of the last stage above; the others are whole transforms.
            part == 1 ? RunOddHalf(x + 2 * size, size) : Run(x + 2 * size * part, size);
        };

        std::array<std::thread, 4> threads;
        for (std::ptrdiff_t part = 0; part < parts; ++part) {
            threads[part] = TryStartThread([=] {
                const ScopedFlushToZero floatMode;
                runPart(part);
            });
            if (threads[part].joinable()) continue;
            std::fputs("cdft thread error\n", stderr);
            runPart(part);
        }
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
    }

private:
    void RunOddHalf(float* x, std::ptrdiff_t points) const {
        Run(x, points / 2);
        Run(x + points, points / 2);
    }

    void Stage(float* x, std::ptrdiff_t points) const {
        const std::ptrdiff_t q = points / 2;
        const std::ptrdiff_t octant = points / 8;
        // The largest stage has only its even twiddles stored. One halfway between two others is
        // their sum times the half secant of the step.
        const bool interpolates = points > m_nw;
        const float* table = interpolates ? m_w : m_w + m_nw - points;
        const std::ptrdiff_t stride = interpolates ? 2 : 4;
        const Quad halfSecants{table[2], table[2], table[3], table[3]};

        Quad even = kTwiddle0;
        for (std::ptrdiff_t k = 0; k < octant; k += 2) {
            const Quad next = k + 2 < octant ? Load<Quad>(table + stride * (k + 2)) : kTwiddle45;
            const Quad odd =
                interpolates ? (even + next) * halfSecants : Load<Quad>(table + 4 * (k + 1));
            TwoButterflies<kSign>(x + 2 * k, q, even, odd);
            TwoButterflies<kSign>(x + q - 2 * (k + 2), q, Mirror(next), Mirror(odd));
            even = next;
        }
    }

    std::ptrdiff_t m_nw;
    const float* m_w;
};

// ---- Reordering ----

void SwapPoints(float* x, std::size_t i, std::size_t j) {
    const Pair first = Load<Pair>(x + 2 * i);
    Store(x + 2 * i, Load<Pair>(x + 2 * j));
    Store(x + 2 * j, first);
}

/// An index is a high and a low field of log2(m) bits around kMiddleBits. Reversing it exchanges
/// the outer fields, which lets each pair of points be visited once without a test.
template <int kMiddleBits>
void ReverseAroundMiddle(float* x, std::size_t m, const int* ip) {
    constexpr std::size_t kMiddles = 1u << kMiddleBits;
    const int tableShift = std::countr_zero(8 * m);
    const auto reversed = [=](std::size_t field) {
        return static_cast<std::size_t>(ip[m + field]) >> tableShift;
    };
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = a; b < m; ++b) {
            const std::size_t from = a * kMiddles * m + reversed(b);
            const std::size_t to = b * kMiddles * m + reversed(a);
#pragma GCC unroll 16
            for (std::size_t middle = 0; middle < kMiddles; ++middle) {
                const std::size_t mirrored = ReverseBits(middle, kMiddleBits);
                if (a != b || middle < mirrored)
                    SwapPoints(x, from + middle * m, to + mirrored * m);
            }
        }
    }
}

void RestoreOrder(float* x, std::size_t points, const int* ip) {
    const int bits = std::countr_zero(points);
    if (bits < 5) {
        for (std::size_t i = 0; i < points; ++i) {
            if (const std::size_t j = ReverseBits(i, bits); i < j) SwapPoints(x, i, j);
        }
        return;
    }
    const std::size_t m = std::size_t{1} << (bits - 3) / 2;
    bits % 2 == 1 ? ReverseAroundMiddle<3>(x, m, ip) : ReverseAroundMiddle<4>(x, m, ip);
}

template <int kSign>
void TransformComplex(int n, float* a, const int* ip, const float* w) {
    const ComplexTransform<kSign> transform(ip[0], w);
    n > kTwoThreadFloats ? transform.cftrec4_th(a, n / 2) : transform.Run(a, n / 2);
    RestoreOrder(a, n / 2, ip);
}

/// Between the transform of the samples taken as n / 2 complex points and their real spectrum.
template <int kSign>
void SeparateRealSpectrum(int n, float* a, int nc, const float* c) {
    const int step = nc / (n / 4);
    for (int j = 2, at = step; j < n / 2; j += 2, at += step) {
        constexpr Pair kConjugate{1.0f, -1.0f};
        const Pair low = Load<Pair>(a + j);
        const Pair high = Load<Pair>(a + n - j) * kConjugate;
        const Pair x = low - high;
        const Pair y = x * (0.5f - c[nc - at]) + Pair{x[1], x[0]} * kConjugate * (-kSign * c[at]);
        Store(a + j, low - y);
        Store(a + n - j, (high + y) * kConjugate);
    }
}

}  // namespace

void rdft(int n, int isgn, float* a, int* ip, float* w, int variant) {
    if (n > 4 * ip[0]) makewt(n / 4, ip, w);
    float* const c = w + ip[0];
    if (n > 4 * ip[1]) makect(n / 4, ip, c);

    if (isgn >= 0) {
        if (variant != 0 && n >= 64) std::fill(a + n - n / 4, a + n, 0.0f);
        if (n >= 4) TransformComplex<+1>(n, a, ip, w);
        if (n > 4) SeparateRealSpectrum<+1>(n, a, ip[1], c);
        const float nyquist = a[0] - a[1];
        a[0] += a[1];
        a[1] = nyquist;
    } else {
        a[1] = 0.5f * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4) SeparateRealSpectrum<-1>(n, a, ip[1], c);
        if (n >= 4) TransformComplex<-1>(n, a, ip, w);
    }
}

void cdft(int n, int isgn, float* a, int* ip, float* w) {
    if (n > 4 * ip[0]) makewt(n / 4, ip, w);
    isgn >= 0 ? TransformComplex<+1>(n, a, ip, w) : TransformComplex<-1>(n, a, ip, w);
}

}  // namespace sonavex
