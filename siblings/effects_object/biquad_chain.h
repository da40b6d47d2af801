#pragma once

#include <array>
#include <cstddef>

#include "platform/numeric/biquad.h"

namespace sonavex::companion {

/// The state of a fixed number of second-order sections in series. `Value` is double, or a vector
/// of doubles that runs several channels at once. Direct form I: the state is only past signal, so
/// the taps may change while it runs.
template <typename Value, std::size_t kSections>
class BiquadChain {
public:
    using Taps = std::array<numeric::BiquadTaps, kSections>;

    Value Step(const Taps& taps, Value x) {
        for (std::size_t s = 0; s < kSections; ++s) {
            const numeric::BiquadTaps& t = taps[s];
            const Past& in = m_past[s];
            const Past& out = m_past[s + 1];
            const Value y =
                t.b1 * in.last + t.b2 * in.before - t.a2 * out.before + t.b0 * x - t.a1 * out.last;
            m_past[s] = {x, in.last};
            x = y;
        }
        m_past.back() = {x, m_past.back().last};
        return x;
    }

private:
    struct Past {
        Value last;
        Value before;
    };

    std::array<Past, kSections + 1> m_past{};
};

}  // namespace sonavex::companion
