#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effects/restoration/noise_reduction/layout.h"

namespace sonavex::nr {

/// How much of the noise threshold applies to each band: less where the signal masks the noise
/// profile, and more in bands that are weak against the strongest one.
class BandWeights {
public:
    BandWeights();

    /// `power` is the mean square of each band and `energy` the hop's sum of squares. `smoothed`
    /// takes medians over five hops; the histories are kept either way.
    BandValues Update(const BandValues& power, float energy, const Spectrum& noiseProfile,
                      bool smoothed);

private:
    static constexpr std::size_t kHistory = 5;
    using History = std::array<float, kHistory>;

    BandValues Spread(const BandValues& power) const;
    float SettleRatio(float ratioDb);
    float SmoothWeight(std::size_t band, float weight);

    std::array<BandValues, kBands> m_spreading{};  // by masking band, then by masked band
    BandValues m_offsets{};
    uint64_t m_hop = 0;
    History m_ratiosDb{};
    std::array<History, kBands> m_weights{};
    BandValues m_weightSums{};
};

}  // namespace sonavex::nr
