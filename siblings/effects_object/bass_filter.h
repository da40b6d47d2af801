#pragma once

#include <cstdint>
#include <span>

#include "siblings/effects_object/biquad_chain.h"

namespace sonavex::companion {

/// A fourth-order Butterworth low-pass at 120 Hz, for one channel.
class BassFilter {
public:
    explicit BassFilter(uint32_t rate);

    void Process(std::span<float> samples);
    void Reset() { m_chain = {}; }

private:
    using Chain = BiquadChain<double, 2>;

    Chain::Taps m_taps;
    Chain m_chain;
};

}  // namespace sonavex::companion
