#pragma once

#include <cmath>

namespace sonavex::dehiss {

/// In place of std::complex, whose product checks for infinities and so does not vectorise.
struct Complex {
    static Complex Polar(double magnitude, double angle) {
        return {static_cast<float>(magnitude * std::cos(angle)),
                static_cast<float>(magnitude * std::sin(angle))};
    }

    friend Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
    friend Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
    friend Complex operator*(float a, Complex b) { return {a * b.re, a * b.im}; }
    friend Complex operator*(Complex a, Complex b) {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }

    float re;
    float im;
};

inline Complex TimesI(Complex z) {
    return {-z.im, z.re};
}

/// Turns `z` clockwise by the angle of `rotation`.
inline Complex RotateComplex(Complex z, Complex rotation) {
    return z * Complex{rotation.re, -rotation.im};
}

}  // namespace sonavex::dehiss
