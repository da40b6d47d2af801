#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::dehiss {

/// Any finite values will do.
struct GateSettings {
    float reductionDb = 0.0f;
    float floorOffsetDb = 0.0f;
    float kneeDb = 0.0f;
    uint32_t hold = 0;
    uint32_t smoothing = 0;
};

/// Closes the bins that lie below a noise profile. Open bins lift their neighbours and close
/// gradually, which keeps what is left of the noise from twinkling.
class SpectralGate {
public:
    explicit SpectralGate(std::size_t bins);

    /// The gains of the next frame, 0..1, which last until the next call.
    std::span<const float> Update(std::span<const float> coefficients,
                                  std::span<const float> profile, const GateSettings& settings);
    /// Forgets the earlier frames.
    void Reset() { m_frames = 0; }

private:
    static constexpr std::size_t kRingFrames = 20;

    void ComputeGains(std::span<const float> coefficients, std::span<const float> profile,
                      const GateSettings& settings);
    void SmoothAcrossBins(uint32_t smoothing, std::span<float> smoothed) const;
    void HoldAcrossFrames(uint32_t hold);
    std::span<float> GainsOfFrame(uint64_t frame) { return m_ring[frame % kRingFrames]; }

    std::vector<float> m_kneeRamp;
    std::vector<float> m_depths;
    std::vector<float> m_gains;
    std::array<std::vector<float>, kRingFrames> m_ring;  // smoothed, not held
    uint64_t m_frames = 0;
};

}  // namespace sonavex::dehiss
