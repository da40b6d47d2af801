#pragma once

#include <span>
#include <vector>

namespace sonavex::numeric {

/// H(z) = (b0 + b1 / z + b2 / z^2) / (1 + a1 / z + a2 / z^2)
struct BiquadTaps {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

/// Second-order sections in series for one channel, with taps and state in double.
class BiquadCascade {
public:
    BiquadCascade() = default;
    explicit BiquadCascade(std::span<const BiquadTaps> sections) { SetTaps(sections); }

    /// Sections that remain keep their state, so a running filter can be retuned.
    void SetTaps(std::span<const BiquadTaps> sections);
    /// `out` may be `in`.
    void Process(std::span<const float> in, std::span<float> out);
    void Reset();

private:
    /// Transposed direct form II.
    struct Section {
        BiquadTaps taps;
        double z1 = 0.0;
        double z2 = 0.0;
    };

    std::vector<Section> m_sections;
};

}  // namespace sonavex::numeric
