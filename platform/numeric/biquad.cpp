/*
 * Runs each sample through the sections in turn, the output of one being the input of the next.
 */
#include "platform/numeric/biquad.h"

namespace sonavex::numeric {

void BiquadCascade::SetTaps(std::span<const BiquadTaps> sections) {
    // Added sections start with zero state; surplus ones are dropped from the end.
    m_sections.resize(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) m_sections[i].taps = sections[i];
}

void BiquadCascade::Process(std::span<const float> in, std::span<float> out) {
    // With the sections innermost, the processor overlaps their independent recursions.
    for (std::size_t i = 0; i < in.size(); ++i) {
        double x = in[i];
        for (auto& [taps, z1, z2] : m_sections) {
            const double y = taps.b0 * x + z1;
            // Needs the z2 of the previous sample, so it comes before z2 is overwritten.
            z1 = taps.b1 * x + z2 - taps.a1 * y;
            z2 = taps.b2 * x - taps.a2 * y;
            x = y;
        }
        out[i] = static_cast<float>(x);
    }
}

void BiquadCascade::Reset() {
    for (Section& section : m_sections) section.z1 = section.z2 = 0.0;
}

}  // namespace sonavex::numeric
