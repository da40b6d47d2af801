#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/numeric/biquad.h"

// Frequencies are in cycles per sample. A notch at f has the gain `edgeGain` at two frequencies
// f / `widthDivisor` apart, so a larger divisor or a larger gain makes it narrower. A gain of 1, or
// a frequency of 0, passes everything.

namespace sonavex::dehum {

/// Filters one channel as a stream.
class DeHumFilter {
public:
    virtual ~DeHumFilter() = default;
    /// `out` may be `in`.
    virtual void Process(std::span<const float> in, std::span<float> out) = 0;
};

/// The gain of a notch's numerator, which also sets the radius of its poles.
double NotchSectionGain(double frequency, int widthDivisor, double edgeGain);

/// Notches at 1, 2, 3... times a fundamental, one for each edge gain, all with the fundamental's
/// width in hertz. It works in double: float taps would put such narrow notches beside the hum.
class NotchFilterIpp final : public DeHumFilter {
public:
    NotchFilterIpp(double fundamental, int widthDivisor, std::span<const float> edgeGains);

    /// Starts afresh as if newly built with these settings, without allocating once it has held as
    /// many notches.
    void Retune(double fundamental, int widthDivisor, std::span<const float> edgeGains);
    void Process(std::span<const float> in, std::span<float> out) override {
        m_cascade.Process(in, out);
    }

private:
    std::vector<numeric::BiquadTaps> m_sections;
    numeric::BiquadCascade m_cascade;
};

std::unique_ptr<DeHumFilter> CreateNotchFilterIpp(double fundamental, int widthDivisor,
                                                  std::span<const float> edgeGains);

/// A single notch in direct form.
class NotchFilter final : public DeHumFilter {
public:
    NotchFilter(double frequency, int widthDivisor, float edgeGain = 1.0f);

    void Process(std::span<const float> in, std::span<float> out) override;

private:
    numeric::BiquadTaps m_taps;
    double m_x1 = 0.0;
    double m_x2 = 0.0;
    double m_y1 = 0.0;
    double m_y2 = 0.0;
};

}  // namespace sonavex::dehum
