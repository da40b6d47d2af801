#pragma once

#include <span>

/// Vectorised element-wise arithmetic. The output's length decides how much is computed, and the
/// inputs must be at least that long. An output may be one of the inputs, but not overlap it
/// partly.
namespace sonavex::numeric {

void Add(std::span<const float> a, std::span<const float> b, std::span<float> out);
/// a - b
void Subtract(std::span<const float> a, std::span<const float> b, std::span<float> out);
void Multiply(std::span<const float> a, std::span<const float> b, std::span<float> out);
void Multiply(std::span<const double> a, std::span<const double> b, std::span<double> out);
/// a / b
void Divide(std::span<const float> a, std::span<const float> b, std::span<float> out);
void Scale(std::span<const float> in, float factor, std::span<float> out);
/// sum += in * factor
void AddScaled(std::span<const float> in, float factor, std::span<float> sum);
/// sum += a * b
void AddProduct(std::span<const float> a, std::span<const float> b, std::span<float> sum);
/// A NaN stays a NaN.
void Clamp(std::span<const float> in, float low, float high, std::span<float> out);

/// Over the length of `a`. The order of the additions is fixed, but is not left to right.
float Dot(std::span<const float> a, std::span<const float> b);
double Dot(std::span<const double> a, std::span<const double> b);
double Sum(std::span<const float> values);

// Within 4 ulp, with the usual results for zero, infinity and NaN.
void Log(std::span<const float> in, std::span<float> out);
void Log10(std::span<const float> in, std::span<float> out);
void Exp(std::span<const float> in, std::span<float> out);
void Exp10(std::span<const float> in, std::span<float> out);
void Pow(std::span<const float> in, float exponent, std::span<float> out);
void Sin(std::span<const float> in, std::span<float> out);
void Cos(std::span<const float> in, std::span<float> out);

// `bins` are complex numbers stored as (real, imaginary) pairs. The real-valued span's length is
// the number of bins, and it may not overlap them.

void Magnitude(std::span<const float> bins, std::span<float> magnitudes);
void Power(std::span<const float> bins, std::span<float> powers);
/// In -pi..pi, and 0 for a bin that is zero.
void Phase(std::span<const float> bins, std::span<float> phases);
void CartesianToPolar(std::span<const float> bins, std::span<float> magnitudes,
                      std::span<float> phases);
void PolarToCartesian(std::span<const float> magnitudes, std::span<const float> phases,
                      std::span<float> bins);
/// Multiplies each bin by a real gain.
void ScaleBins(std::span<const float> gains, std::span<float> bins);
/// Gives each bin a new magnitude and keeps its phase, without trigonometry.
void ImposeMagnitudes(std::span<const float> magnitudes, std::span<float> bins);
/// bins *= factors, both complex, over the length of `bins`.
void MultiplyBins(std::span<const float> factors, std::span<float> bins);

}  // namespace sonavex::numeric
