#pragma once

#include <array>
#include <cstdint>

#include "siblings/effects_object/biquad_chain.h"
#include "siblings/effects_object/chunk.h"
#include "sonavex/companions/effects_object.h"

namespace sonavex::companion {

using BandGainsDb = std::array<double, effects_object::kBandCount>;

/// Ten one-octave bands from 31.25 Hz up, whose joint response meets each setting at its centre.
/// Bands above 0.45 of the rate are left out.
class Equaliser {
public:
    explicit Equaliser(uint32_t rate) : m_rate(rate) {}

    /// May be called while running.
    void SetGains(const BandGainsDb& wanted);
    bool IsActive() const { return m_gains != BandGainsDb{}; }
    void Process(Chunk& chunk);
    void Reset() { m_pairs = {}; }

private:
    using ChannelPair = double __attribute__((vector_size(2 * sizeof(double))));
    using Chain = BiquadChain<ChannelPair, effects_object::kBandCount>;

    uint32_t m_rate;
    BandGainsDb m_gains{};
    Chain::Taps m_taps{};
    std::array<Chain, kMaxChannels / 2> m_pairs{};
};

}  // namespace sonavex::companion
